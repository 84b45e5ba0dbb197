// What a call to the system came to: done, or failed with the system's
// error code of that very call. The code travels with the result, so that
// no later call (or another thread) can put its own error in its place.
#pragma once

#include <cstdint>

class CallResult {
 public:
  // Done.
  CallResult() = default;
  // Failed with the system's code; a failure stays one also when the
  // system gave no code (0).
  static CallResult Failure(uint32_t error) {
    CallResult result;
    result.failed_ = true;
    result.error_ = error;
    return result;
  }

  explicit operator bool() const { return !failed_; }
  // The system's code of the failure; 0 when the call was done.
  uint32_t Error() const { return error_; }

 private:
  bool failed_ = false;
  uint32_t error_ = 0;
};
