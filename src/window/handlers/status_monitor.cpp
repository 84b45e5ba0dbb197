#include "window/handlers/status_monitor.h"

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "bundle/layout.h"
#include "bundle/service_setup.h"

using namespace controls;

namespace {

bool IsRunning(const Text& serviceName) { return IsServiceRunning(*State().Services, serviceName); }

// Sets the box from two readings of the state: checked when the first finds
// the service running, unchecked when the second does not.
void ShowServiceState(const char* box, const Text& serviceName) {
  ui::ControlModel& window = MainWindow();
  if (IsRunning(serviceName)) window.SetChecked(box, 1);
  if (!IsRunning(serviceName)) window.SetChecked(box, 0);
}

bool BothChecked() { return MainWindow().Checked(kApacheBox) && MainWindow().Checked(kMySqlBox); }
bool NeitherChecked() { return !MainWindow().Checked(kApacheBox) && !MainWindow().Checked(kMySqlBox); }

// Starts or stops the service as the box now shows, and says which was asked.
void ToggleService(const char* box, const Text& serviceName, const char* stoppedText, const char* startedText) {
  ui::ControlModel& window = MainWindow();
  ServiceController& services = *State().Services;
  if (window.Checked(box) == 0) {
    services.Stop(serviceName);
    window.SetCaption(kStatusLine, stoppedText);
  } else {
    services.Start(serviceName);
    window.SetCaption(kStatusLine, startedText);
  }
}

}  // namespace

void OnStatusTimer() {
  ui::ControlModel& window = MainWindow();
  ShowServiceState(kApacheBox, State().ApacheServiceName);
  ShowServiceState(kMySqlBox, kMySqlServiceName);
  if (NeitherChecked()) {
    window.SetCaption(kStatusLine, "服务已卸载");
    window.SetDisabled(kUninstallButton, 1);
    window.SetDisabled(kAutoStartButton, 0);
    window.SetDisabled(kApacheBox, 1);
    window.SetDisabled(kMySqlBox, 1);
  }
  if (BothChecked()) {
    window.SetCaption(kStatusLine, "服务已启动");
    window.SetDisabled(kUninstallButton, 0);
    window.SetDisabled(kAutoStartButton, 1);
    window.SetDisabled(kApacheBox, 0);
    window.SetDisabled(kMySqlBox, 0);
    window.SetDisabled(kAdminButton, 0);
  }
  if (!BothChecked()) window.SetDisabled(kAdminButton, 1);
}

void OnApacheToggled() {
  ToggleService(kApacheBox, State().ApacheServiceName, "Apache服务已停止", "Apache服务已启动");
}

void OnMySqlToggled() { ToggleService(kMySqlBox, kMySqlServiceName, "MySQL服务已停止", "MySQL服务已启动"); }
