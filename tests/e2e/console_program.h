// A console program run by a scenario as a script would run it: its
// standard input from a text, its output and error collected (the
// program's ANSI bytes: a file, not a console, so nothing is converted).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/kernel_handle.h"
#include "wine_test_support.h"

namespace e2e {

struct ConsoleRun {
  bool finished = false;  // started and ended in time
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// `program` with `args` (each quoted where it holds a blank) running in
// the background, `input` on its standard input and its output and error
// output going to files; killed when it goes while it still runs.
class StartedConsoleProgram {
 public:
  StartedConsoleProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input = "");
  StartedConsoleProgram(const StartedConsoleProgram&) = delete;
  StartedConsoleProgram& operator=(const StartedConsoleProgram&) = delete;
  ~StartedConsoleProgram();

  bool Started() const { return process_.IsValid(); }
  // Waits up to `timeoutMs` for the program to end (killing it after
  // that); what it wrote and its exit code.
  ConsoleRun Finish(DWORD timeoutMs = 120000);
  // Ends the program at once, as a user or a script killing it does.
  void Kill();

 private:
  wine_test::ScratchFolder folder_;
  win32::KernelHandle out_;
  win32::KernelHandle err_;
  win32::KernelHandle process_;
};

// Runs `program` with `args`, `input` on its standard input, and waits up
// to `timeoutMs` for it to end.
ConsoleRun RunConsoleProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = "", DWORD timeoutMs = 120000);

// vemtra-ctl, the tool's console program, with these arguments.
ConsoleRun RunCtl(const std::vector<std::string>& args, const std::string& input = "");

// vemtra-ctl started once for each list of arguments, one right after the
// other, so that the runs overlap; waits for all of them.
std::vector<ConsoleRun> RunCtlTogether(const std::vector<std::vector<std::string>>& argLists);

// vemtra-ctl run as a user runs it from a command prompt: in a console of
// its own whose input and output code page is `codePage`, with `typed`
// typed on the console's keyboard. `out` is what the console shows
// afterwards (its characters in the ANSI code page, one line per row
// written, without the rows' trailing blanks); `err` stays empty, as the
// error output goes to the same console.
ConsoleRun RunCtlInConsole(const std::vector<std::string>& args, UINT codePage, const std::wstring& typed = L"");

// Readable in a failure message (UTF-8).
std::string Describe(const ConsoleRun& run);

}  // namespace e2e
