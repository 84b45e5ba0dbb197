// System facilities used by the handlers and the service library. Each
// platform implements them: src/platform/win32 on the real Windows calls,
// src/platform/sim on a simulated file system, dialogs, programs and clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/call_result.h"
#include "support/text.h"

// True only for a path that names an existing directory.
bool IsDirectory(const Text& path);

// How the first window of a started program is shown.
enum ShowMode : int {
  kShowHidden = 1,
  kShowNormal = 2,
  kShowMinimized = 3,
  kShowMaximized = 4,
  kShowNoActivate = 5,
  kShowMinNoActive = 6,
};

// What became of a program that was to run.
struct ProgramRun {
  bool started = false;     // the program could be started
  uint32_t startError = 0;  // when not, the system's error code
  bool finished = false;    // it ended while waited for, with this exit code
  uint32_t exitCode = 0;    // (RunCaptured: also of a program it had to end)
  Text output;              // standard output and error when captured, at most the bytes asked for
  explicit operator bool() const { return started; }
};

// Starts the command line (split into program and arguments the way the
// platform does). With `wait`, blocks until the program has ended, without
// a time limit, and gives its exit code; otherwise waits until it is ready
// for input, at most 1 s. With `wait` and `captureBytes`, what the program
// writes to its standard output and error is read into `output` (at most
// that many bytes; the rest is read and dropped) instead of going where
// this process's own output goes.
ProgramRun RunProgram(const Text& commandLine, bool wait, int showMode = kShowNormal, size_t captureBytes = 0);

// Starts the command line hidden, with its output captured, waits at most
// `timeoutMs` for it to end (ending it after that), and gives what it wrote.
ProgramRun RunCaptured(const Text& commandLine, uint32_t timeoutMs, size_t maxOutputBytes);

// Message box button sets (the platform's style values).
enum MessageButtons : int { kButtonsOk = 0, kButtonsOkCancel = 1 };

// Codes of the button pressed.
enum MessageAnswer : int {
  kAnswerOk = 0, kAnswerCancel = 1, kAnswerAbort = 2, kAnswerRetry = 3,
  kAnswerIgnore = 4, kAnswerYes = 5, kAnswerNo = 6,
};

// A message box, modal for the whole program, with no owner window. The
// title is "信息：" when none is given. Esc or the close button count as
// Cancel in a set that has one, as OK in the set that has only OK.
int ShowMessage(const Text& message, int buttons, const Text& title = Text());

// A point on the screen, in pixels from its top left corner.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// An entry of a shortcut menu: a text that can be chosen, one shown greyed
// that cannot, or a separator line.
struct MenuEntry {
  Text text;
  bool greyed = false;
  bool separator = false;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// A shortcut menu at the point, owned by the program's window, modal until
// the user chooses an entry or closes it: the index of the entry chosen,
// -1 when none was (a greyed entry or a separator is never chosen).
int ShowMenu(const std::vector<MenuEntry>& entries, ScreenPoint at);

// Puts the text on the clipboard in place of what it held.
CallResult PutOnClipboard(const Text& text);

// Starts the program with the arguments as administrator: the system asks
// the user first (a refusal fails with kErrorElevationRefused).
CallResult RunElevated(const Text& program, const Text& arguments);
// The system's error when the user says no to the elevation prompt.
inline constexpr uint32_t kErrorElevationRefused = 1223;

// The full path of this program's own file.
Text OwnProgramPath();

// A folder chooser with `prompt` as its instruction. The chosen path (with a
// trailing separator only for a drive root), or empty when cancelled or the
// chosen item has no file-system path.
Text BrowseForFolder(const Text& prompt, bool includeFiles = false);

// From now on every program this process starts, and every program those
// start, ends when this process ends, however it ends (killed too). Only
// for a process that starts nothing meant to outlive it. False when the
// system refuses (the process is in a job that holds no other); nothing
// changes then.
bool TieStartedProgramsToThisProcess();

// Ends the programs that RunCaptured runs now and makes every later
// RunCaptured end its program at once: the program is ending, and a
// check it started must not outlive it.
void CancelStartedPrograms();

// Opens the address with the system's default handler; a failure when the
// system says it could not (no handler, say), with the system's error code.
CallResult OpenUrl(const Text& address);

// Dispatches the window events already pending, then returns. A quit
// request stays queued for the message loop.
void ProcessEvents();

// Whether keyboard or mouse input is waiting for the program's thread.
bool IsInputWaiting();

// Milliseconds since the system started; wraps after about 49.7 days.
uint32_t GetUptime();

// Suspends the thread; no event is handled meanwhile. Negative counts as 0.
void SleepFor(int32_t milliseconds);
