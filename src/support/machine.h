// What the diagnosis asks of the machine besides the service manager and
// the files: the listening TCP sockets and their processes, the system's
// message texts, its folders and kind, the environment, the event log and
// the clock. src/platform/win32 answers from the real system;
// src/platform/sim from what a test staged.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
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

// Text that a program wrote in UTF-8 (MySQL's error log), in the ANSI code
// page; unchanged when it is plain ASCII or no valid UTF-8 (already ANSI).
Text AnsiFromUtf8(const Text& text);

// The same for text that must keep every character: nothing when the
// bytes are no valid UTF-8 or a character has no form in the ANSI code
// page (no '?' or look-alike in its place).
std::optional<Text> AnsiFromUtf8Exactly(std::string_view utf8);

// The system's folders and kind.
struct SystemInfo {
  Text windowsFolder;     // C:\Windows
  Text systemFolder;      // where 64-bit programs on 64-bit Windows, and all on 32-bit Windows, load system DLLs
  Text system32BitFolder; // where 32-bit programs load them: SysWOW64 on 64-bit Windows, else systemFolder
  bool windowsIs64Bit = false;
  Text computerName;
};
SystemInfo ReadSystemInfo();

// The text with each %NAME% of a defined environment variable replaced by
// its value, as the service manager expands a service's program path when
// it starts it; undefined names stay as written.
Text ExpandEnvironment(const Text& text);

// A variable of the environment; nothing when it is not defined.
std::optional<Text> EnvironmentVariable(const Text& name);

// A record of the Windows event log.
struct EventRecord {
  int64_t time = 0;       // seconds since 1970-01-01 UTC
  uint32_t eventId = 0;   // the event's number without its severity bits
  uint16_t type = 0;      // 1 error, 2 warning, 4 information
  Text source;
  std::vector<Text> strings;  // the insertion strings, in order
};
enum class EventLogName { System, Application };
// The newest records of the log, newest first, at most `maxRecords`; none
// when the log cannot be read.
std::vector<EventRecord> RecentEvents(EventLogName log, size_t maxRecords);

// The time now: seconds since 1970-01-01 UTC, and the local time's offset
// from UTC in minutes (east positive).
struct WallClock {
  int64_t utcSeconds = 0;
  int32_t utcOffsetMinutes = 0;
};
WallClock ReadWallClock();
