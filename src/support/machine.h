// What the diagnosis asks of the machine besides the service manager and
// the files: the listening TCP sockets and their processes, the system's
// message texts. src/platform/win32 answers from the real system;
// src/platform/sim from what a test staged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/text.h"

struct TcpListener {
  uint16_t port = 0;
  uint32_t processId = 0;  // 0 when the system does not say
};

struct ListenerTable {
  bool ok = false;  // false when the system's table could not be read
  std::vector<TcpListener> listeners;
};

// Every listening TCP socket, IPv4 and IPv6.
ListenerTable ListeningTcpSockets();

// The program a process runs (a full path where the system gives one);
// empty when it cannot be told.
Text ProcessProgram(uint32_t processId);

// The system's own text for an error code, without a line end; empty when
// the system has none.
Text SystemErrorText(uint32_t code);

// The text in UTF-16, for output that must not depend on a code page.
std::u16string ToUtf16(const Text& ansi);
