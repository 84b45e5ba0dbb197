// What tests control and observe of the simulated machine locks: a lock
// held by another run for a while of virtual time, and whether a lock of
// this process holds one now.
#pragma once

#include <cstdint>
#include <limits>

#include "support/text.h"

namespace sim {

inline constexpr uint64_t kHeldForever = std::numeric_limits<uint64_t>::max();

// Another run holds the lock `name` for `milliseconds` of virtual time from
// now (kHeldForever: until ResetMachineLocks). A Take that waits long
// enough finds it free once that time has passed; one without a time limit
// on a lock held forever gives Busy at once, since it would never end.
void HoldMachineLock(const Text& name, uint64_t milliseconds);

// Whether a MachineLock of this process holds the lock now.
bool MachineLockTaken(const Text& name);

// Forgets every lock, held or not.
void ResetMachineLocks();

}  // namespace sim
