// The system facilities on the real Windows calls (ANSI entry points): the
// directory test, processes and opening an address. The dialogs are in
// dialogs_win32.cpp and the message pump and the clock in events_win32.cpp,
// so that a program links (and imports) only what it calls.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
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

// A pipe that a started program writes its standard output and error
// into; this end reads it.
class OutputPipe {
 public:
  // False when the system gives no pipe, with its error in `error`.
  bool Open(uint32_t& error) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
      error = GetLastError();
      return false;
    }
    read_.Reset(readEnd);
    childEnd_.Reset(writeEnd);
    SetHandleInformation(read_.Get(), HANDLE_FLAG_INHERIT, 0);
    return true;
  }
  // The end the program inherits.
  HANDLE ChildEnd() const { return childEnd_.Get(); }
  // Once the program holds its own copy, so that the pipe ends when it does.
  void CloseChildEnd() { childEnd_.Reset(); }
  // Appends what is in the pipe now to `output`, up to `maxBytes` in all;
  // the rest is read and dropped, so that the program never blocks on a
  // full pipe.
  void ReadAvailable(size_t maxBytes, Text& output) {
    DWORD available = 0;
    while (PeekNamedPipe(read_.Get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(read_.Get(), buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || got == 0) return;
      const size_t room = maxBytes - std::min(maxBytes, output.size());
      output.append(buffer, std::min<size_t>(got, room));
    }
  }

 private:
  win32::KernelHandle read_;
  win32::KernelHandle childEnd_;
};

// Starts the command line with `startup`; the program's standard output
// and error go into `pipe` when there is one. The process (with its thread
// closed), or the system's error in `run`.
win32::KernelHandle Launch(const Text& commandLine, STARTUPINFOA startup, DWORD creationFlags, OutputPipe* pipe,
                           ProgramRun& run) {
  if (pipe) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = pipe->ChildEnd();
    startup.hStdError = pipe->ChildEnd();
  }
  std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
  writableCommandLine.push_back('\0');
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, writableCommandLine.data(), nullptr, nullptr, pipe ? TRUE : FALSE, creationFlags,
                      nullptr, nullptr, &startup, &started)) {
    run.startError = GetLastError();
    return win32::KernelHandle();
  }
  run.started = true;
  win32::KernelHandle thread(started.hThread);
  if (pipe) pipe->CloseChildEnd();
  return win32::KernelHandle(started.hProcess);
}

// A wait that ends only when the program does.
constexpr uint32_t kNoTimeLimit = INFINITE;

// Waits for the process to end, at most `timeoutMs` unless that is
// kNoTimeLimit, reading its pipe meanwhile.
// Set once the program is ending: a captured run then ends its program.
std::atomic<bool> g_cancelled{false};

// Reads what the program writes until it ends, or until `timeoutMs` has
// passed, or, for a run that may be cancelled, until the program is ending.
void WaitReading(const win32::KernelHandle& process, OutputPipe& pipe, uint32_t timeoutMs, size_t maxOutputBytes,
                 ProgramRun& run, bool cancellable = false) {
  const DWORD begun = GetTickCount();
  while (true) {
    pipe.ReadAvailable(maxOutputBytes, run.output);
    const DWORD waited = GetTickCount() - begun;
    if (timeoutMs != kNoTimeLimit && waited >= timeoutMs) break;
    if (cancellable && g_cancelled) break;
    const DWORD slice = timeoutMs == kNoTimeLimit ? 50 : std::min<DWORD>(50, timeoutMs - waited);
    if (WaitForSingleObject(process.Get(), slice) == WAIT_OBJECT_0) {
      run.finished = true;
      break;
    }
  }
  pipe.ReadAvailable(maxOutputBytes, run.output);
}

void ReadExitCode(const win32::KernelHandle& process, ProgramRun& run) {
  DWORD exitCode = 0;
  if (GetExitCodeProcess(process.Get(), &exitCode)) run.exitCode = exitCode;
}

// The system's error code for what ShellExecute returns at or below 32,
// as ShellExecuteEx reports the same failures.
uint32_t ShellExecuteError(INT_PTR result) {
  static const struct {
    INT_PTR result;
    uint32_t error;
  } kErrors[] = {
      {0, ERROR_OUTOFMEMORY},
      {SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
      {SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY},
      {ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
      {SE_ERR_SHARE, ERROR_SHARING_VIOLATION},
      {SE_ERR_ASSOCINCOMPLETE, ERROR_NO_ASSOCIATION},
      {SE_ERR_DDETIMEOUT, ERROR_DDE_FAIL},
      {SE_ERR_DDEFAIL, ERROR_DDE_FAIL},
      {SE_ERR_DDEBUSY, ERROR_DDE_FAIL},
      {SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
      {SE_ERR_DLLNOTFOUND, ERROR_DLL_NOT_FOUND},
  };
  for (const auto& known : kErrors) {
    if (known.result == result) return known.error;
  }
  return static_cast<uint32_t>(result);
}

}  // namespace

bool IsDirectory(const Text& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ProgramRun RunProgram(const Text& commandLine, bool wait, int showMode, size_t captureBytes) {
  ProgramRun run;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowCommandOf(showMode);
  OutputPipe pipe;
  const bool capture = wait && captureBytes > 0;
  if (capture && !pipe.Open(run.startError)) return run;
  const win32::KernelHandle process = Launch(commandLine, startup, 0, capture ? &pipe : nullptr, run);
  if (!run.started) return run;
  if (capture) {
    WaitReading(process, pipe, kNoTimeLimit, captureBytes, run);
  } else if (wait) {
    run.finished = WaitForSingleObject(process.Get(), INFINITE) == WAIT_OBJECT_0;
  } else {
    WaitForInputIdle(process.Get(), 1000);
  }
  if (run.finished) ReadExitCode(process, run);
  return run;
}

CallResult OpenUrl(const Text& address) {
  // The shell is loaded when an address is first opened.
  static const auto shellExecute = win32::SystemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
  if (!shellExecute) return CallResult::Failure(ERROR_DLL_NOT_FOUND);
  const auto result =
      reinterpret_cast<INT_PTR>(shellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32 ? CallResult() : CallResult::Failure(ShellExecuteError(result));
}

CallResult RunElevated(const Text& program, const Text& arguments) {
  static const auto shellExecuteEx =
      win32::SystemFunction<decltype(&ShellExecuteExA)>("shell32.dll", "ShellExecuteExA");
  if (!shellExecuteEx) return CallResult::Failure(ERROR_DLL_NOT_FOUND);
  SHELLEXECUTEINFOA execute = {};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = "runas";
  execute.lpFile = program.c_str();
  execute.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (shellExecuteEx(&execute)) return CallResult();
  return CallResult::Failure(GetLastError());
}

Text OwnProgramPath() {
  Text path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return Text();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut off: a longer path
  }
}

void CancelStartedPrograms() { g_cancelled = true; }

ProgramRun RunCaptured(const Text& commandLine, uint32_t timeoutMs, size_t maxOutputBytes) {
  ProgramRun run;
  if (g_cancelled) return run;
  OutputPipe pipe;
  if (!pipe.Open(run.startError)) return run;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  const win32::KernelHandle process = Launch(commandLine, startup, CREATE_NO_WINDOW, &pipe, run);
  if (!run.started) return run;
  WaitReading(process, pipe, timeoutMs, maxOutputBytes, run, true);
  if (!run.finished) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 1000);
  }
  ReadExitCode(process, run);
  return run;
}
