#include "console_program.h"

#include <fstream>
#include <memory>

#include "ansi_text.h"
#include "e2e_env.h"
#include "platform/win32/kernel_handle.h"
#include "wine_test_support.h"

namespace e2e {

namespace {

std::string Quoted(const std::string& arg) {
  return arg.empty() || arg.find_first_of(" \t") != std::string::npos ? "\"" + arg + "\"" : arg;
}

win32::KernelHandle InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return win32::KernelHandle(
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, 0, nullptr));
}

std::string CommandLineOf(const std::string& program, const std::vector<std::string>& args) {
  std::string commandLine = Quoted(program);
  for (const std::string& arg : args) commandLine += " " + Quoted(arg);
  return commandLine;
}

// Starts `commandLine` with these standard handles; an empty handle when it
// cannot be started.
win32::KernelHandle StartWithHandles(std::string commandLine, HANDLE in, HANDLE out, HANDLE err, DWORD flags) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                      &started)) {
    return win32::KernelHandle();
  }
  win32::KernelHandle thread(started.hThread);
  return win32::KernelHandle(started.hProcess);
}

// Waits up to `timeoutMs` for the process to end, killing it after that;
// `run` gets whether it finished and its exit code.
void WaitForEnd(const win32::KernelHandle& process, DWORD timeoutMs, ConsoleRun& run) {
  if (!process.IsValid()) return;
  if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 99);
    WaitForSingleObject(process.Get(), 5000);
    return;
  }
  run.finished = GetExitCodeProcess(process.Get(), &run.exitCode) != FALSE;
}

// A console of this process's own for the time of a run; the standard
// handles it replaces are given back afterwards.
class OwnConsole {
 public:
  OwnConsole()
      : in_(GetStdHandle(STD_INPUT_HANDLE)),
        out_(GetStdHandle(STD_OUTPUT_HANDLE)),
        err_(GetStdHandle(STD_ERROR_HANDLE)) {
    FreeConsole();
    ok_ = AllocConsole() != FALSE;
  }
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;
  ~OwnConsole() {
    FreeConsole();
    SetStdHandle(STD_INPUT_HANDLE, in_);
    SetStdHandle(STD_OUTPUT_HANDLE, out_);
    SetStdHandle(STD_ERROR_HANDLE, err_);
  }
  bool Ok() const { return ok_; }

 private:
  HANDLE in_;
  HANDLE out_;
  HANDLE err_;
  bool ok_ = false;
};

// Each character pressed and released on the console's keyboard.
bool Type(HANDLE console, const std::wstring& typed) {
  std::vector<INPUT_RECORD> keys;
  for (wchar_t c : typed) {
    for (BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD key{};
      key.EventType = KEY_EVENT;
      key.Event.KeyEvent.bKeyDown = down;
      key.Event.KeyEvent.wRepeatCount = 1;
      key.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
      key.Event.KeyEvent.uChar.UnicodeChar = c;
      keys.push_back(key);
    }
  }
  DWORD written = 0;
  return keys.empty() ||
         (WriteConsoleInputW(console, keys.data(), static_cast<DWORD>(keys.size()), &written) && written == keys.size());
}

// The rows of the screen buffer down to the cursor's, in the ANSI code page.
std::string ScreenText(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return "";
  std::string screen;
  std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
  const SHORT lastRow = info.dwCursorPosition.X == 0 ? info.dwCursorPosition.Y - 1 : info.dwCursorPosition.Y;
  for (SHORT y = 0; y <= lastRow; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), info.dwSize.X, COORD{0, y}, &read);
    std::wstring line(row.data(), read);
    line.erase(line.find_last_not_of(L' ') + 1);
    screen += uidriver::WideToAnsi(line) + "\n";
  }
  return screen;
}

}  // namespace

StartedConsoleProgram::StartedConsoleProgram(const std::string& program, const std::vector<std::string>& args,
                                             const std::string& input) {
  std::ofstream(folder_ / "in.txt", std::ios::binary) << input;
  win32::KernelHandle in = InheritableFile(folder_ / "in.txt", GENERIC_READ, OPEN_EXISTING);
  out_ = InheritableFile(folder_ / "out.txt", GENERIC_WRITE, CREATE_ALWAYS);
  err_ = InheritableFile(folder_ / "err.txt", GENERIC_WRITE, CREATE_ALWAYS);
  process_ = StartWithHandles(CommandLineOf(program, args), in.Get(), out_.Get(), err_.Get(), CREATE_NO_WINDOW);
}

StartedConsoleProgram::~StartedConsoleProgram() { Kill(); }

ConsoleRun StartedConsoleProgram::Finish(DWORD timeoutMs) {
  ConsoleRun run;
  WaitForEnd(process_, timeoutMs, run);
  process_.Reset();
  if (!run.finished) return run;
  out_.Reset();
  err_.Reset();
  run.out = wine_test::ReadWholeFile(folder_ / "out.txt").value_or("");
  run.err = wine_test::ReadWholeFile(folder_ / "err.txt").value_or("");
  return run;
}

void StartedConsoleProgram::Kill() {
  if (!process_.IsValid()) return;
  TerminateProcess(process_.Get(), 99);
  WaitForSingleObject(process_.Get(), 5000);
  process_.Reset();
}

ConsoleRun RunConsoleProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                             DWORD timeoutMs) {
  return StartedConsoleProgram(program, args, input).Finish(timeoutMs);
}

ConsoleRun RunCtl(const std::vector<std::string>& args, const std::string& input) {
  return RunConsoleProgram(Env().ctlProgram, args, input);
}

std::vector<ConsoleRun> RunCtlTogether(const std::vector<std::vector<std::string>>& argLists) {
  std::vector<std::unique_ptr<StartedConsoleProgram>> started;
  for (const std::vector<std::string>& args : argLists) {
    started.push_back(std::make_unique<StartedConsoleProgram>(Env().ctlProgram, args));
  }
  std::vector<ConsoleRun> runs;
  for (const auto& program : started) runs.push_back(program->Finish());
  return runs;
}

ConsoleRun RunCtlInConsole(const std::vector<std::string>& args, UINT codePage, const std::wstring& typed) {
  ConsoleRun run;
  OwnConsole console;
  if (!console.Ok() || !SetConsoleCP(codePage) || !SetConsoleOutputCP(codePage)) return run;
  win32::KernelHandle in = InheritableFile("CONIN$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  win32::KernelHandle out = InheritableFile("CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (!in.IsValid() || !out.IsValid() || !Type(in.Get(), typed)) return run;
  WaitForEnd(StartWithHandles(CommandLineOf(Env().ctlProgram, args), in.Get(), out.Get(), out.Get(), 0), 120000, run);
  run.out = ScreenText(out.Get());
  return run;
}

std::string Describe(const ConsoleRun& run) {
  if (!run.finished) return "(did not finish)";
  return "exit code " + std::to_string(run.exitCode) + "\n--- out:\n" + uidriver::AnsiToUtf8(run.out) +
         "--- err:\n" + uidriver::AnsiToUtf8(run.err);
}

}  // namespace e2e
