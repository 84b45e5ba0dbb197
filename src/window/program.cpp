#include "window/program.h"

#include "ui/window_host.h"
#include "window/handler_context.h"
#include "window/main_window.h"

namespace {

// Runs OnProgramExit when the program's run ends, after the window is gone.
class ExitHook {
 public:
  explicit ExitHook(ProgramState& state) : state_(state) {}
  ExitHook(const ExitHook&) = delete;
  ExitHook& operator=(const ExitHook&) = delete;
  ~ExitHook() { OnProgramExit(state_); }

 private:
  ProgramState& state_;
};

}  // namespace

int ProgramStart() {
  ProgramState state;
  return RunMainWindow(state);
}

int RunMainWindow(ProgramState& state) {
  ui::InitWindowing();
  state.Services = std::make_unique<ServiceController>();
  ExitHook exitHook(state);
  ui::ControlModel window(MainWindowTemplate());
  MainWindowContext context{window, state};
  window.SetHandlerContext(&context);
  ui::RunWindow(window);
  return 0;
}

void OnProgramExit(ProgramState& state) {
  state.Services.reset();
  state.bundle = Bundle();
  Text().swap(state.shownMySqlDir);
  Text().swap(state.ApacheVersion);
  Text().swap(state.MySqlVersion);
}
