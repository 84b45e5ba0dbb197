// What tests control and observe of the simulated system facilities:
// fake programs for RunProgram, scripted answers for the message box and the
// folder chooser, and the addresses handed to OpenUrl.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "support/text.h"

namespace sim {

// A fake program: receives its whole command line when it runs.
using FakeProgram = std::function<void(const Text& commandLine)>;

// Registers a program at a Windows path; running it takes `runMilliseconds`
// of virtual time (the waiting caller handles no event meanwhile).
void RegisterProgram(const Text& windowsPath, FakeProgram program, uint64_t runMilliseconds = 0);

// What a program run through RunCaptured writes and ends with. RunCaptured
// only reads: it runs no fake program's action and takes no time; a program
// without this (registered, or a file) ends with 0 and no output.
void SetProgramOutput(const Text& windowsPath, uint32_t exitCode, const Text& output);

struct ProgramRun {
  Text commandLine;
  bool wait;
  int showMode;
};
// Every command line that started a program, in order.
const std::vector<ProgramRun>& ProgramRuns();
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

const std::vector<Text>& OpenedUrls();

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
