// The background work of the window (ui/background_work.h) on the
// simulated platform: jobs wait in a queue until a test lets them run, so
// that the tests stay on one thread and decide when the work is done.
#pragma once

#include <cstddef>

namespace sim {

// Runs the jobs given so far, and those they give meanwhile: each job's
// work, then its end, in order.
void FinishBackgroundWork();

// The jobs waiting.
size_t PendingBackgroundWork();

// Drops every waiting job (a fresh machine).
void ResetBackgroundWork();

}  // namespace sim
