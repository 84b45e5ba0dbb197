#include "console_program.h"

#include <fstream>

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

}  // namespace

ConsoleRun RunConsoleProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                             DWORD timeoutMs) {
  ConsoleRun run;
  wine_test::ScratchFolder folder;
  std::ofstream(folder / "in.txt", std::ios::binary) << input;
  win32::KernelHandle in = InheritableFile(folder / "in.txt", GENERIC_READ, OPEN_EXISTING);
  win32::KernelHandle out = InheritableFile(folder / "out.txt", GENERIC_WRITE, CREATE_ALWAYS);
  win32::KernelHandle err = InheritableFile(folder / "err.txt", GENERIC_WRITE, CREATE_ALWAYS);
  std::string commandLine = Quoted(program);
  for (const std::string& arg : args) commandLine += " " + Quoted(arg);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.Get();
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &started)) {
    return run;
  }
  win32::KernelHandle process(started.hProcess);
  win32::KernelHandle thread(started.hThread);
  if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 99);
    WaitForSingleObject(process.Get(), 5000);
    return run;
  }
  run.finished = GetExitCodeProcess(process.Get(), &run.exitCode) != FALSE;
  out.Reset();
  err.Reset();
  run.out = wine_test::ReadWholeFile(folder / "out.txt").value_or("");
  run.err = wine_test::ReadWholeFile(folder / "err.txt").value_or("");
  return run;
}

ConsoleRun RunCtl(const std::vector<std::string>& args, const std::string& input) {
  return RunConsoleProgram(Env().ctlProgram, args, input);
}

std::string Describe(const ConsoleRun& run) {
  if (!run.finished) return "(did not finish)";
  return "exit code " + std::to_string(run.exitCode) + "\n--- out:\n" + uidriver::AnsiToUtf8(run.out) +
         "--- err:\n" + uidriver::AnsiToUtf8(run.err);
}

}  // namespace e2e
