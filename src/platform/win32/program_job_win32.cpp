// Programs started by this process end with it: the process puts itself
// into a job object that kills everything in it when its last handle
// closes, which happens when the process ends. Programs it starts later
// are in the job from their start.
#include <windows.h>

#include "platform/win32/kernel_handle.h"
#include "support/system.h"

bool TieStartedProgramsToThisProcess() {
  static bool tied = false;
  if (tied) return true;
  win32::KernelHandle job(CreateJobObjectA(nullptr, nullptr));
  if (!job.IsValid()) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job.Get(), GetCurrentProcess())) {
    return false;
  }
  // The handle stays open until the process ends: closing it earlier would
  // end this process as well.
  job.Release();
  tied = true;
  return true;
}
