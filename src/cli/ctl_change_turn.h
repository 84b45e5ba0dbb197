// One vemtra-ctl changes services at a time: a command that changes them
// takes the turn before its first request and keeps it until it ends.
// Commands that only read never take it.
#pragma once

#include "cli/console_program.h"
#include "support/machine_lock.h"

// The name of the machine lock that is the turn.
inline constexpr const char* kChangeTurnLock = kServiceChangesLock;

class ChangeTurn {
 public:
  ChangeTurn() : lock_(kChangeTurnLock) {}

  // Takes the turn: at once when no other run holds it; otherwise, with
  // `noWait`, fails at once, else says that it waits and waits for the
  // other run to end. Once the turn is taken, every program this run starts
  // (the installers) ends with it, so that a run that is killed leaves no
  // installer behind to register a service after it. False after saying
  // why on the error output; nothing has been changed then.
  bool Take(Io& io, bool noWait);

 private:
  MachineLock lock_;
};
