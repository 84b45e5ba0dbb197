// A small window on the native Win32 view whose handlers write every event
// they receive into the label "记录", so that a driver in another process
// sees which events came, in which order, and what the model held when the
// handler ran. It links only the window seam and the control model.
#include <windows.h>

#include <string>

#include "test_window_description.h"
#include "ui/control_model.h"
#include "ui/window_host.h"

// What this window's handlers receive: the window and its tick count.
struct ui::HandlerContext {
  ui::ControlModel& window;
  int ticks = 0;
};

namespace {

using Context = ui::HandlerContext;

void Log(Context& context, const std::string& token) {
  Text log = context.window.Caption(test_window::kLog);
  context.window.SetCaption(test_window::kLog, log.empty() ? token : log + " " + token);
}

void OnCreated(Context& context) { Log(context, "created"); }

void OnButtonClicked(Context& context) { Log(context, "click"); }

void OnSwitchClicked(Context& context) { Log(context, "box=" + std::to_string(context.window.Checked(test_window::kSwitch))); }

void OnListWillPopUp(Context& context) { Log(context, "popup=" + std::to_string(context.window.SelectedIndex(test_window::kList))); }

void OnListItemSelected(Context& context) {
  Log(context, "pick=" + std::to_string(context.window.SelectedIndex(test_window::kList)) + ":" + context.window.SelectedItemText(test_window::kList));
}

// Writes one property of each kind; none of them raises an event.
void OnWriteClicked(Context& context) {
  context.window.SetChecked(test_window::kSwitch, true);
  context.window.SetSelectedIndex(test_window::kList, 4);
  context.window.SetCaption(test_window::kStatus, "已写");
  context.window.SetDisabled(test_window::kButton, true);
  Log(context, "wrote");
}

// Ticks three times, then stops its timer.
void OnTimerClicked(Context& context) {
  context.ticks = 0;
  context.window.SetPeriod(test_window::kTimer, 100);
  Log(context, "timer");
}

void OnTick(Context& context) {
  Log(context, "tick");
  if (++context.ticks == 3) context.window.SetPeriod(test_window::kTimer, 0);
}

// A box modal for the program, as the program's own confirmation is.
void OnAskClicked(Context& context) {
  const int answer = MessageBoxA(nullptr, "要继续吗？", "确认", MB_OKCANCEL | MB_TASKMODAL);
  Log(context, answer == IDOK ? "box-ok" : "box-cancel");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const ui::WindowDescription description = test_window::Description({
      {test_window::kWindowName, ui::Event::Created, OnCreated},
      {test_window::kButton, ui::Event::Clicked, OnButtonClicked},
      {test_window::kSwitch, ui::Event::Clicked, OnSwitchClicked},
      {test_window::kList, ui::Event::ListWillPopUp, OnListWillPopUp},
      {test_window::kList, ui::Event::ListItemSelected, OnListItemSelected},
      {test_window::kWrite, ui::Event::Clicked, OnWriteClicked},
      {test_window::kStartTimer, ui::Event::Clicked, OnTimerClicked},
      {test_window::kAsk, ui::Event::Clicked, OnAskClicked},
      {test_window::kTimer, ui::Event::Tick, OnTick},
  });
  ui::InitWindowing();
  ui::ControlModel window(description);
  Context context{window};
  window.SetHandlerContext(&context);
  ui::RunWindow(window);
  return 0;
}
