// The machine lock on Windows: a named mutex. "Global\" makes it one mutex
// for every session of the machine; where that namespace is closed to the
// caller, the logon session's own ("Local\") serves instead. A mutex whose
// owner ended without releasing it is handed to the next waiter as
// abandoned, which counts as taken.
#include <windows.h>

#include "platform/win32/kernel_handle.h"
#include "support/machine_lock.h"

struct MachineLock::State {
  Text name;
  win32::KernelHandle mutex;
  bool taken = false;
  uint32_t error = 0;
};

namespace {

win32::KernelHandle NamedMutex(const Text& name, uint32_t& error) {
  for (const char* space : {"Global\\", "Local\\"}) {
    win32::KernelHandle mutex(CreateMutexA(nullptr, FALSE, ConcatText(space, name).c_str()));
    if (mutex.IsValid()) return mutex;
    error = GetLastError();
  }
  return win32::KernelHandle();
}

}  // namespace

MachineLock::MachineLock(const Text& name) : state_(std::make_unique<State>()) { state_->name = name; }

MachineLock::~MachineLock() {
  if (state_->taken) ReleaseMutex(state_->mutex.Get());
}

MachineLock::Outcome MachineLock::Take(int32_t milliseconds) {
  if (state_->taken) return Outcome::Taken;
  if (!state_->mutex.IsValid()) state_->mutex = NamedMutex(state_->name, state_->error);
  if (!state_->mutex.IsValid()) return Outcome::Failed;
  switch (WaitForSingleObject(state_->mutex.Get(), milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      state_->taken = true;
      return Outcome::Taken;
    case WAIT_TIMEOUT:
      return Outcome::Busy;
    default:
      state_->error = GetLastError();
      return Outcome::Failed;
  }
}

uint32_t MachineLock::Error() const { return state_->error; }
