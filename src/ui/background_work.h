// Work that must not hold up the window's thread: the diagnosis behind a
// tooltip reads files, asks the service manager and may run a program,
// which can take seconds, and a window that does not answer for five
// seconds is greyed out by the system. The platform runs such work on a
// thread of its own (src/platform/win32) or, on the simulated platform,
// when a test lets it (sim::FinishBackgroundWork), so that the tests stay
// on one thread.
#pragma once

#include <functional>

namespace ui {

// `work` runs off the window's thread, then `done` runs on it, from the
// window's event loop (also inside a modal loop). Jobs run one after
// another in the order given. `work` may touch only what it was given: not
// the window, not the program's state, nothing that the window's thread
// changes meanwhile. Once the window has closed, no `done` runs.
void RunInBackground(std::function<void()> work, std::function<void()> done);

// Ends the background work when the window has closed: a program that a
// job runs is ended (support/system.h, CancelStartedPrograms), the job in
// hand finishes, the jobs not yet begun are dropped, and no `done` runs
// any more. Called by RunWindow once its loop has ended.
void EndBackgroundWork();

}  // namespace ui
