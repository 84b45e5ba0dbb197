// What tests stage on the simulated machine for the diagnosis: listening
// sockets with their processes and the programs those processes run, the
// system's folders and kind, environment variables, event log records and
// the wall clock. The running processes (support/processes.h) are those
// given a program or owning a listener; ending one takes away its program
// and its listeners.
#pragma once

#include <cstdint>
#include <functional>

#include "support/machine.h"
#include "support/text.h"

namespace sim {

// A socket listening on `port`, owned by the process (0: the system does
// not say who owns it).
void AddTcpListener(uint16_t port, uint32_t processId);
// A socket listening on `port` only while `holds` says so (asked at each
// reading of the table): a service's process that listens while the
// service runs.
void AddTcpListenerWhile(uint16_t port, uint32_t processId, std::function<bool()> holds);
// The listener table cannot be read.
void FailListenerTable();
void SetProcessProgram(uint32_t processId, const Text& program);
// EndProcess of the process fails with `error` (5: not allowed, 1460: it
// does not end in time); the process keeps running.
void RefuseToEnd(uint32_t processId, uint32_t error);

// By default: C:\Windows, its System32 and SysWOW64, 64-bit Windows, the
// computer "VEMTRA-PC".
void SetSystemInfo(const SystemInfo& info);

// An environment variable (names in any letter case); none are set at first.
void SetEnvironmentVariable(const Text& name, const Text& value);

// A record added to the end of the log (the newest).
void AddEvent(EventLogName log, const EventRecord& record);

// The wall clock at the virtual clock's boot value; it moves with the
// virtual clock. By default 2027-01-15 08:00 UTC, local time UTC+8.
void SetWallClock(int64_t utcSecondsAtBoot, int32_t utcOffsetMinutes);

// Forgets every listener, process, variable and record and sets the
// defaults again.
void ResetMachine();

}  // namespace sim
