#include "platform/sim/sim_background.h"

#include <deque>
#include <functional>
#include <utility>

#include "ui/background_work.h"

namespace {

struct Job {
  std::function<void()> work;
  std::function<void()> done;
};

std::deque<Job>& Queue() {
  static std::deque<Job> queue;
  return queue;
}

bool g_ended = false;  // the window has closed: no end runs any more

}  // namespace

namespace ui {

void RunInBackground(std::function<void()> work, std::function<void()> done) {
  Queue().push_back({std::move(work), std::move(done)});
}

void EndBackgroundWork() {
  Queue().clear();
  g_ended = true;
}

}  // namespace ui

namespace sim {

void FinishBackgroundWork() {
  while (!Queue().empty()) {
    Job job = std::move(Queue().front());
    Queue().pop_front();
    job.work();
    if (!g_ended) job.done();
  }
}

size_t PendingBackgroundWork() { return Queue().size(); }

void ResetBackgroundWork() {
  Queue().clear();
  g_ended = false;
}

}  // namespace sim
