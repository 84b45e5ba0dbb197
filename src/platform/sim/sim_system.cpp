// The system facilities on the simulated platform.
#include "platform/sim/sim_system.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_machine_lock.h"
#include "support/files.h"
#include "support/system.h"

namespace sim {

namespace {

// What the system says for a program that is not there.
constexpr uint32_t kErrorFileNotFound = 2;

struct RegisteredProgram {
  Text path;
  FakeProgram run;
  uint64_t runMilliseconds;
};

struct ProgramOutput {
  Text path;
  uint32_t exitCode;
  Text output;
};

struct ScriptedAnswer {
  int answer;
  uint64_t openMilliseconds;
};

struct ScriptedChoice {
  Text path;
  uint64_t openMilliseconds;
};

struct SystemState {
  std::vector<RegisteredProgram> programs;
  std::vector<ProgramOutput> outputs;
  std::vector<std::pair<Text, uint32_t>> refusedStarts;  // programs the system refuses to start, with the error
  std::vector<StartedProgram> runs;
  std::vector<Text> commandLinesTried;
  std::deque<ScriptedAnswer> answers;
  std::vector<MessageShown> messages;
  std::deque<ScriptedChoice> choices;
  std::vector<Text> folderPrompts;
  std::vector<Text> urls;
  std::deque<int> menuChoices;
  std::vector<MenuShown> menus;
  Text clipboard;
  std::vector<ElevatedRun> elevatedRuns;
  bool elevationRefused = false;
  uint32_t urlError = 0;
  int processEventsCalls = 0;
  bool startedProgramsTied = false;
  bool programsCancelled = false;
};

SystemState& System() {
  static SystemState state;
  return state;
}

const RegisteredProgram* FindProgram(const Text& program) {
  for (const Text& candidate : {program, program + ".exe"}) {
    for (const RegisteredProgram& registered : System().programs) {
      if (SameWindowsPath(registered.path, candidate)) return &registered;
    }
  }
  return nullptr;
}

// Time that a modal loop stays open, with events going on when a window is there.
void KeepModalLoopOpen(uint64_t milliseconds) {
  if (EventPump* pump = CurrentEventPump()) {
    pump->RunModalLoop(milliseconds);
  } else {
    AdvanceClock(milliseconds);
  }
}

}  // namespace

void RegisterProgram(const Text& windowsPath, FakeProgram program, uint64_t runMilliseconds) {
  System().programs.push_back({windowsPath, std::move(program), runMilliseconds});
}

void RefuseToStart(const Text& windowsPath, uint32_t error) { System().refusedStarts.emplace_back(windowsPath, error); }

void SetProgramOutput(const Text& windowsPath, uint32_t exitCode, const Text& output) {
  System().outputs.push_back({windowsPath, exitCode, output});
}

const std::vector<StartedProgram>& ProgramRuns() { return System().runs; }
const std::vector<Text>& CommandLinesTried() { return System().commandLinesTried; }

void QueueMessageAnswer(int answer, uint64_t openMilliseconds) {
  System().answers.push_back({answer, openMilliseconds});
}
const std::vector<MessageShown>& MessagesShown() { return System().messages; }

void QueueFolderChoice(const Text& path, uint64_t openMilliseconds) {
  System().choices.push_back({path, openMilliseconds});
}
const std::vector<Text>& FolderPrompts() { return System().folderPrompts; }

const std::vector<Text>& OpenedUrls() { return System().urls; }

void QueueMenuChoice(int index) { System().menuChoices.push_back(index); }
const std::vector<MenuShown>& MenusShown() { return System().menus; }

const Text& ClipboardText() { return System().clipboard; }

const std::vector<ElevatedRun>& ElevatedRuns() { return System().elevatedRuns; }
void RefuseElevation(bool refuse) { System().elevationRefused = refuse; }

void FailOpeningUrls(uint32_t error) { System().urlError = error; }

int ProcessEventsCalls() { return System().processEventsCalls; }

bool StartedProgramsTied() { return System().startedProgramsTied; }

Text ProgramOfCommandLine(const Text& commandLine) {
  size_t start = commandLine.find_first_not_of(" \t");
  if (start == Text::npos) return Text();
  if (commandLine[start] == '"') {
    size_t close = commandLine.find('"', start + 1);
    return commandLine.substr(start + 1, close == Text::npos ? Text::npos : close - start - 1);
  }
  size_t end = commandLine.find_first_of(" \t", start);
  return commandLine.substr(start, end == Text::npos ? Text::npos : end - start);
}

void ResetSystem() {
  System() = SystemState();
  ResetMachine();
  ResetMachineLocks();
  UnmapAllDrives();
  SetNow(1'000'000);
}

}  // namespace sim

bool IsDirectory(const Text& path) {
  std::optional<std::filesystem::path> host = sim::FindHostPath(path);
  std::error_code ec;
  return host && std::filesystem::is_directory(*host, ec);
}

ProgramRun RunProgram(const Text& commandLine, bool wait, int showMode, size_t captureBytes) {
  ProgramRun run;
  sim::System().commandLinesTried.push_back(commandLine);
  const sim::RegisteredProgram* program = sim::FindProgram(sim::ProgramOfCommandLine(commandLine));
  if (!program) {
    run.startError = sim::kErrorFileNotFound;
    return run;
  }
  run.started = true;
  sim::System().runs.push_back({commandLine, wait, std::clamp(showMode, 1, 6)});
  const sim::ProgramEnd end = program->run(commandLine);
  if (wait) {
    sim::AdvanceClock(program->runMilliseconds);
    run.finished = true;
    run.exitCode = end.exitCode;
    run.output = end.output.substr(0, captureBytes);
  }
  return run;
}

void CancelStartedPrograms() { sim::System().programsCancelled = true; }

ProgramRun RunCaptured(const Text& commandLine, uint32_t /*timeoutMs*/, size_t maxOutputBytes) {
  // Only reads what a program says: a fake program's own action (an
  // installer registering its service) is not run, and no time passes.
  ProgramRun run;
  sim::System().commandLinesTried.push_back(commandLine);
  if (sim::System().programsCancelled) return run;
  const Text program = sim::ProgramOfCommandLine(commandLine);
  const sim::ProgramOutput* output = nullptr;
  for (const sim::ProgramOutput& candidate : sim::System().outputs) {
    if (SameWindowsPath(candidate.path, program)) output = &candidate;
  }
  if (!output && !sim::FindProgram(program) && !IsFile(program)) {
    run.startError = sim::kErrorFileNotFound;
    return run;
  }
  for (const auto& [refused, error] : sim::System().refusedStarts) {
    if (SameWindowsPath(refused, program)) {
      run.startError = error;
      return run;
    }
  }
  run.started = true;
  run.finished = true;
  sim::System().runs.push_back({commandLine, true, kShowHidden});
  if (output) {
    run.exitCode = output->exitCode;
    run.output = output->output.substr(0, maxOutputBytes);
  }
  return run;
}

int ShowMessage(const Text& message, int buttons, const Text& title) {
  sim::SystemState& system = sim::System();
  system.messages.push_back({message, buttons, title.empty() ? Text("信息：") : title});
  sim::ScriptedAnswer answer{buttons == kButtonsOk ? kAnswerOk : kAnswerCancel, 0};
  if (!system.answers.empty()) {
    answer = system.answers.front();
    system.answers.pop_front();
  }
  sim::KeepModalLoopOpen(answer.openMilliseconds);
  return answer.answer;
}

int ShowMenu(const std::vector<MenuEntry>& entries, ScreenPoint at) {
  sim::SystemState& system = sim::System();
  system.menus.push_back({entries, at});
  if (system.menuChoices.empty()) return -1;
  const int choice = system.menuChoices.front();
  system.menuChoices.pop_front();
  if (choice < 0 || choice >= static_cast<int>(entries.size())) return -1;
  const MenuEntry& entry = entries[static_cast<size_t>(choice)];
  return entry.greyed || entry.separator ? -1 : choice;
}

CallResult PutOnClipboard(const Text& text) {
  sim::System().clipboard = text;
  return CallResult();
}

CallResult RunElevated(const Text& program, const Text& arguments) {
  if (sim::System().elevationRefused) return CallResult::Failure(kErrorElevationRefused);
  sim::System().elevatedRuns.push_back({program, arguments});
  return CallResult();
}

Text OwnProgramPath() { return sim::kOwnProgramPath; }

Text BrowseForFolder(const Text& prompt, bool /*includeFiles*/) {
  sim::SystemState& system = sim::System();
  system.folderPrompts.push_back(prompt);
  sim::ScriptedChoice choice{Text(), 0};
  if (!system.choices.empty()) {
    choice = system.choices.front();
    system.choices.pop_front();
  }
  sim::KeepModalLoopOpen(choice.openMilliseconds);
  return choice.path;
}

bool TieStartedProgramsToThisProcess() {
  sim::System().startedProgramsTied = true;
  return true;
}

CallResult OpenUrl(const Text& address) {
  if (const uint32_t error = sim::System().urlError) return CallResult::Failure(error);
  sim::System().urls.push_back(address);
  return CallResult();
}

void ProcessEvents() {
  ++sim::System().processEventsCalls;
  if (sim::EventPump* pump = sim::CurrentEventPump()) pump->DispatchPending();
}

bool IsInputWaiting() {
  sim::EventPump* pump = sim::CurrentEventPump();
  return pump && pump->InputWaiting();
}

uint32_t GetUptime() { return static_cast<uint32_t>(sim::Now()); }

void SleepFor(int32_t milliseconds) { sim::AdvanceClock(static_cast<uint64_t>(std::max(milliseconds, 0))); }
