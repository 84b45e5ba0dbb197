// A lock that one process of the machine holds at a time, known by name:
// the console program's turn to change services. src/platform/win32 makes
// it a named mutex (for the whole machine where the system allows that,
// else for the logon session); src/platform/sim keeps it in memory, where a
// test may hold it for another run.
#pragma once

#include <cstdint>
#include <memory>

#include "support/text.h"

// The lock of the machine's service changes: one program (vemtra-ctl, or
// the window while it repairs) changes the bundle's services at a time.
inline constexpr char kServiceChangesLock[] = "vemtra-ctl.service-changes";

class MachineLock {
 public:
  enum class Outcome {
    Taken,   // held by this process until the lock goes
    Busy,    // another process held it for the whole wait
    Failed,  // the lock cannot be made; Error() says why
  };

  // Names the lock; nothing is taken yet.
  explicit MachineLock(const Text& name);
  // Lets go of the lock when it is held.
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

  // Takes the lock, waiting at most `milliseconds` for its holder to let go
  // (0: only tries; negative: without a time limit). A lock whose holder
  // ended without letting go is free.
  Outcome Take(int32_t milliseconds);
  // The platform's error code of a failed Take.
  uint32_t Error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
