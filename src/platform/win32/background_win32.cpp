// The window's background work on Win32: one worker thread takes the jobs
// in turn; a message-only window on the window's thread runs their ends,
// from the message loop (and from any modal loop, which dispatches its
// messages too). The worker thread is made by the first job, so a window
// whose tooltips are never looked at starts no thread.
#include <windows.h>

#include <deque>
#include <functional>
#include <utility>

#include "platform/win32/kernel_handle.h"
#include "support/system.h"
#include "ui/background_work.h"

namespace {

constexpr const char* kMessageWindowClass = "VemtraBackgroundWork";
constexpr UINT kJobsFinished = WM_APP + 20;
// How long the end of the program waits for the job in hand, once its
// program (if any) has been ended.
constexpr DWORD kEndWaitMs = 5000;

struct Job {
  std::function<void()> work;
  std::function<void()> done;
};

// The queue the two threads share, behind one lock.
class Worker {
 public:
  Worker() { InitializeCriticalSection(&lock_); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool Start() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = MessageProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMessageWindowClass;
    RegisterClassExA(&windowClass);
    messages_ = CreateWindowExA(0, kMessageWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    wake_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!messages_ || !wake_.IsValid()) return false;
    thread_.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    // The window's thread comes first whenever both could run.
    if (thread_.IsValid()) SetThreadPriority(thread_.Get(), THREAD_PRIORITY_BELOW_NORMAL);
    return thread_.IsValid();
  }
  bool Started() const { return thread_.IsValid(); }

  void Add(Job job) {
    Locked([&] { waiting_.push_back(std::move(job)); });
    SetEvent(wake_.Get());
  }

  // Runs the ends of the jobs done so far (the window's thread).
  void RunEnds() {
    std::deque<Job> done;
    Locked([&] { done.swap(done_); });
    for (Job& job : done) {
      if (!ending_) job.done();
    }
  }

  void End() {
    Locked([&] {
      ending_ = true;
      waiting_.clear();
    });
    CancelStartedPrograms();
    SetEvent(wake_.Get());
    WaitForSingleObject(thread_.Get(), kEndWaitMs);
    if (messages_) DestroyWindow(messages_);
    messages_ = nullptr;
  }

 private:
  template <class Action>
  void Locked(Action action) {
    EnterCriticalSection(&lock_);
    action();
    LeaveCriticalSection(&lock_);
  }

  static DWORD WINAPI ThreadMain(void* self) {
    static_cast<Worker*>(self)->Run();
    return 0;
  }

  void Run() {
    while (true) {
      std::function<void()> work;
      bool ending = false;
      Locked([&] {
        ending = ending_;
        if (!ending && !waiting_.empty()) {
          work = waiting_.front().work;
          inHand_ = std::move(waiting_.front());
          waiting_.pop_front();
        }
      });
      if (ending) return;
      if (!work) {
        WaitForSingleObject(wake_.Get(), INFINITE);
        continue;
      }
      work();
      Locked([&] { done_.push_back(std::move(inHand_)); });
      PostMessageA(messages_, kJobsFinished, 0, 0);
    }
  }

  static LRESULT CALLBACK MessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  CRITICAL_SECTION lock_;
  win32::KernelHandle wake_;
  win32::KernelHandle thread_;
  HWND messages_ = nullptr;
  std::deque<Job> waiting_;
  Job inHand_;
  std::deque<Job> done_;
  bool ending_ = false;
};

// Made on the window's thread by the first job and kept to the end of the
// program: the thread may still hold it after the window has gone.
Worker* g_worker = nullptr;

LRESULT CALLBACK Worker::MessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kJobsFinished && g_worker) {
    g_worker->RunEnds();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

namespace ui {

void RunInBackground(std::function<void()> work, std::function<void()> done) {
  if (!g_worker) {
    g_worker = new Worker();
    g_worker->Start();
  }
  if (!g_worker->Started()) {
    // No thread to be had: the work runs here, as it did before.
    work();
    done();
    return;
  }
  g_worker->Add({std::move(work), std::move(done)});
}

void EndBackgroundWork() {
  if (g_worker) g_worker->End();
}

}  // namespace ui
