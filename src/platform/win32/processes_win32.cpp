// The processes on the real system: the Tool Help snapshot, each program's
// full path where the process may be queried, and ending one.
#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/kernel_handle.h"
#include "support/processes.h"

namespace {

// The full path of the process's program; empty when it cannot be queried
// (a process of another user or of the system).
Text ProgramOf(DWORD processId) {
  win32::KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.IsValid()) return Text();
  char path[MAX_PATH * 2] = {};
  DWORD length = sizeof path;
  if (!QueryFullProcessImageNameA(process.Get(), 0, path, &length)) return Text();
  return Text(path, length);
}

}  // namespace

std::vector<RunningProcess> RunningProcesses() {
  std::vector<RunningProcess> processes;
  win32::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsValid()) return processes;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
    processes.push_back({entry.th32ProcessID, entry.th32ProcessID == 0 ? Text() : ProgramOf(entry.th32ProcessID)});
  }
  return processes;
}

CallResult EndProcess(uint32_t id, uint32_t waitMs) {
  win32::KernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
  if (!process.IsValid()) return CallResult::Failure(GetLastError());
  if (!TerminateProcess(process.Get(), 1)) return CallResult::Failure(GetLastError());
  switch (WaitForSingleObject(process.Get(), waitMs)) {
    case WAIT_OBJECT_0:
      return CallResult();
    case WAIT_TIMEOUT:
      return CallResult::Failure(ERROR_TIMEOUT);
    default:
      return CallResult::Failure(GetLastError());
  }
}
