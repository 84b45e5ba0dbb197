// What tests control and observe of the simulated system facilities:
// fake programs for RunProgram, scripted answers for the message box and the
// folder chooser, and the addresses handed to OpenUrl.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/system.h"
#include "support/text.h"

namespace sim {

// How a fake program ends: its exit code and what it wrote to its standard
// output and error.
struct ProgramEnd {
  uint32_t exitCode = 0;
  Text output;
};

// A fake program: receives its whole command line when it runs, and ends
// as it returns (a program that returns nothing ends with 0, silently).
class FakeProgram {
 public:
  template <class Run>
  FakeProgram(Run run) {  // NOLINT(google-explicit-constructor): a lambda stands for the program
    if constexpr (std::is_void_v<std::invoke_result_t<Run&, const Text&>>) {
      run_ = [run = std::move(run)](const Text& commandLine) mutable {
        run(commandLine);
        return ProgramEnd();
      };
    } else {
      run_ = std::move(run);
    }
  }
  ProgramEnd operator()(const Text& commandLine) const { return run_(commandLine); }

 private:
  std::function<ProgramEnd(const Text&)> run_;
};

// Registers a program at a Windows path; running it takes `runMilliseconds`
// of virtual time (the waiting caller handles no event meanwhile).
void RegisterProgram(const Text& windowsPath, FakeProgram program, uint64_t runMilliseconds = 0);

// What a program run through RunCaptured writes and ends with. RunCaptured
// only reads: it runs no fake program's action and takes no time; a program
// without this (registered, or a file) ends with 0 and no output.
// (RunProgram runs the fake program, which says how it ends.)
void SetProgramOutput(const Text& windowsPath, uint32_t exitCode, const Text& output);

// RunCaptured cannot start the program: the system refuses with `error`
// (193 for a file that is no program of this Windows, say).
void RefuseToStart(const Text& windowsPath, uint32_t error);

struct StartedProgram {
  Text commandLine;
  bool wait;
  int showMode;
};
// Every command line that started a program, in order.
const std::vector<StartedProgram>& ProgramRuns();
// Every command line given to RunProgram, started or not.
const std::vector<Text>& CommandLinesTried();

// The next message box is answered with `answer` after staying open for
// `openMilliseconds`, during which its modal loop dispatches events. An
// unscripted box is closed at once, which counts as Cancel.
void QueueMessageAnswer(int answer, uint64_t openMilliseconds = 0);
struct MessageShown {
  Text message;
  int buttons;
  Text title;
};
const std::vector<MessageShown>& MessagesShown();

// The next folder chooser gives `path` (empty: cancelled) after staying open
// for `openMilliseconds`. An unscripted chooser is cancelled at once.
void QueueFolderChoice(const Text& path, uint64_t openMilliseconds = 0);
const std::vector<Text>& FolderPrompts();

// The next shortcut menu gives the entry `index` (-1: closed without a
// choice). An unscripted menu is closed at once. A choice of a greyed entry
// or a separator comes to -1, as on the real menu.
void QueueMenuChoice(int index);
struct MenuShown {
  std::vector<MenuEntry> entries;
  ScreenPoint at;
};
const std::vector<MenuShown>& MenusShown();

// What PutOnClipboard put there last; empty before.
const Text& ClipboardText();

// The programs RunElevated started, in order; the user agrees unless
// RefuseElevation says otherwise.
struct ElevatedRun {
  Text program;
  Text arguments;
};
const std::vector<ElevatedRun>& ElevatedRuns();
// From now on the user refuses (error 1223) or, with false, agrees.
void RefuseElevation(bool refuse);

// The path OwnProgramPath gives on the simulated machine.
inline const Text kOwnProgramPath = "C:\\Tools\\vemtra-autostart.exe";

// The addresses OpenUrl opened, in order.
const std::vector<Text>& OpenedUrls();
// From now on OpenUrl opens nothing and fails with `error`; 0 lets it open
// addresses again.
void FailOpeningUrls(uint32_t error);

// Whether TieStartedProgramsToThisProcess has been called.
bool StartedProgramsTied();

// How often ProcessEvents has been called, with a window or without one.
int ProcessEventsCalls();

// The program token of a command line, as the platform splits it: the text
// inside leading quotes, else everything up to the first blank.
Text ProgramOfCommandLine(const Text& commandLine);

// Forgets programs, scripts and records, the staged listeners and processes
// (sim_machine.h) and the machine locks (sim_machine_lock.h), unmaps the
// drives and resets the clock.
void ResetSystem();

}  // namespace sim
