// The system facilities on the real Windows calls (ANSI entry points): the
// directory test, processes and opening an address. The dialogs are in
// dialogs_win32.cpp and the message pump and the clock in events_win32.cpp,
// so that a program links (and imports) only what it calls.
#include <windows.h>

#include <atomic>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/win32/kernel_handle.h"
#include "platform/win32/system_library.h"
#include "support/system.h"

namespace {

// ShowWindow commands for the show modes 1 to 6.
constexpr WORD kShowCommands[] = {
    SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE,
};
static_assert(std::size(kShowCommands) == kShowMinNoActive - kShowHidden + 1);

WORD ShowCommandOf(int showMode) {
  return kShowCommands[std::clamp(showMode, int{kShowHidden}, int{kShowMinNoActive}) - kShowHidden];
}

}  // namespace

bool IsDirectory(const Text& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RunProgram(const Text& commandLine, bool wait, int showMode) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowCommandOf(showMode);
  std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
  writableCommandLine.push_back('\0');
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, writableCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return false;
  }
  win32::KernelHandle process(started.hProcess);
  win32::KernelHandle thread(started.hThread);
  if (wait) {
    WaitForSingleObject(process.Get(), INFINITE);
  } else {
    WaitForInputIdle(process.Get(), 1000);
  }
  return true;
}

void OpenUrl(const Text& address) {
  // The shell is loaded when an address is first opened.
  static const auto shellExecute = win32::SystemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
  if (shellExecute) shellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// Set once the program is ending: a captured run then ends its program.
std::atomic<bool> g_cancelled{false};

}  // namespace

void CancelStartedPrograms() { g_cancelled = true; }

CapturedRun RunCaptured(const Text& commandLine, uint32_t timeoutMs, size_t maxOutputBytes) {
  CapturedRun run;
  if (g_cancelled) return run;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return run;
  win32::KernelHandle output(readEnd);
  win32::KernelHandle childOutput(writeEnd);
  SetHandleInformation(output.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nullptr;
  startup.hStdOutput = childOutput.Get();
  startup.hStdError = childOutput.Get();
  std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
  writableCommandLine.push_back('\0');
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, writableCommandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started)) {
    return run;
  }
  run.started = true;
  win32::KernelHandle process(started.hProcess);
  win32::KernelHandle thread(started.hThread);
  childOutput.Reset();  // the child holds its own copy: the pipe ends when it does
  const DWORD begun = GetTickCount();
  auto readWhatIsThere = [&] {
    DWORD available = 0;
    while (PeekNamedPipe(output.Get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(output.Get(), buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || got == 0) return;
      const size_t room = maxOutputBytes - std::min(maxOutputBytes, run.output.size());
      run.output.append(buffer, std::min<size_t>(got, room));
    }
  };
  while (true) {
    readWhatIsThere();
    const DWORD waited = GetTickCount() - begun;
    if (waited >= timeoutMs || g_cancelled) break;
    if (WaitForSingleObject(process.Get(), std::min<DWORD>(50, timeoutMs - waited)) == WAIT_OBJECT_0) {
      run.finished = true;
      break;
    }
  }
  readWhatIsThere();
  if (!run.finished) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 1000);
  }
  DWORD exitCode = 0;
  if (GetExitCodeProcess(process.Get(), &exitCode)) run.exitCode = exitCode;
  return run;
}
