// The machine lock on the simulated platform: each name's holder in memory,
// waits passing on the virtual clock.
#include "platform/sim/sim_machine_lock.h"

#include <map>

#include "platform/sim/sim_clock.h"
#include "support/machine_lock.h"

namespace sim {

namespace {

struct LockRecord {
  uint64_t otherRunUntil = 0;  // virtual time at which another run lets go
  bool takenHere = false;
};

std::map<Text, LockRecord>& Locks() {
  static std::map<Text, LockRecord> locks;
  return locks;
}

}  // namespace

void HoldMachineLock(const Text& name, uint64_t milliseconds) {
  Locks()[name].otherRunUntil = milliseconds == kHeldForever ? kHeldForever : Now() + milliseconds;
}

bool MachineLockTaken(const Text& name) {
  auto found = Locks().find(name);
  return found != Locks().end() && found->second.takenHere;
}

void ResetMachineLocks() { Locks().clear(); }

}  // namespace sim

struct MachineLock::State {
  Text name;
  bool taken = false;
};

MachineLock::MachineLock(const Text& name) : state_(std::make_unique<State>()) { state_->name = name; }

MachineLock::~MachineLock() {
  if (state_->taken) sim::Locks()[state_->name].takenHere = false;
}

MachineLock::Outcome MachineLock::Take(int32_t milliseconds) {
  sim::LockRecord& lock = sim::Locks()[state_->name];
  if (lock.takenHere && !state_->taken) return Outcome::Busy;
  const uint64_t now = sim::Now();
  if (lock.otherRunUntil > now) {
    const bool waitsLongEnough =
        milliseconds < 0 ? lock.otherRunUntil != sim::kHeldForever
                         : lock.otherRunUntil - now <= static_cast<uint64_t>(milliseconds);
    if (!waitsLongEnough) {
      if (milliseconds > 0) sim::AdvanceClock(static_cast<uint64_t>(milliseconds));
      return Outcome::Busy;
    }
    sim::SetNow(lock.otherRunUntil);
  }
  lock.takenHere = true;
  state_->taken = true;
  return Outcome::Taken;
}

uint32_t MachineLock::Error() const { return 0; }
