#include "window/handlers/status_monitor.h"

#include "bundle/service_setup.h"
#include "bundle/status_texts.h"
#include "window/controls.h"
#include "window/main_window.h"

using namespace controls;

namespace {

// Sets the box from two readings of the state: checked when the first finds
// the service running, unchecked when the second does not.
void ShowServiceState(MainWindowContext& context, const char* box, const Text& serviceName) {
  ServiceController& services = *context.state.Services;
  if (IsServiceRunning(services, serviceName)) context.window.SetChecked(box, true);
  if (!IsServiceRunning(services, serviceName)) context.window.SetChecked(box, false);
}

// Starts or stops the service as the box now shows, and says which was asked.
void ToggleService(MainWindowContext& context, const char* box, const Text& serviceName, const char* stoppedText,
                   const char* startedText) {
  ui::ControlModel& window = context.window;
  ServiceController& services = *context.state.Services;
  if (!window.Checked(box)) {
    services.Stop(serviceName);
    window.SetCaption(kStatusLine, stoppedText);
  } else {
    services.Start(serviceName);
    window.SetCaption(kStatusLine, startedText);
  }
}

}  // namespace

void OnStatusTimer(MainWindowContext& context) {
  ui::ControlModel& window = context.window;
  const Bundle& bundle = context.state.bundle;
  ShowServiceState(context, kApacheBox, bundle.apacheServiceName);
  ShowServiceState(context, kMySqlBox, bundle.MySqlServiceName());
  if (ShownRunning(window).Neither()) {
    window.SetCaption(kStatusLine, kServicesRemoved);
    window.SetDisabled(kUninstallButton, true);
    window.SetDisabled(kAutoStartButton, false);
    window.SetDisabled(kApacheBox, true);
    window.SetDisabled(kMySqlBox, true);
  }
  if (ShownRunning(window).Both()) {
    window.SetCaption(kStatusLine, kServicesStarted);
    window.SetDisabled(kUninstallButton, false);
    window.SetDisabled(kAutoStartButton, true);
    window.SetDisabled(kApacheBox, false);
    window.SetDisabled(kMySqlBox, false);
    window.SetDisabled(kAdminButton, false);
  }
  if (!ShownRunning(window).Both()) window.SetDisabled(kAdminButton, true);
}

void OnApacheToggled(MainWindowContext& context) {
  ToggleService(context, kApacheBox, context.state.bundle.apacheServiceName, kApacheServiceStopped,
                kApacheServiceStarted);
}

void OnMySqlToggled(MainWindowContext& context) {
  ToggleService(context, kMySqlBox, context.state.bundle.MySqlServiceName(), kMySqlServiceStopped,
                kMySqlServiceStarted);
}
