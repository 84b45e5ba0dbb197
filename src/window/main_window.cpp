#include "window/main_window.h"

#include "window/controls.h"

RunningStates ShownRunning(const ui::ControlModel& window) {
  return {window.Checked(controls::kApacheBox), window.Checked(controls::kMySqlBox)};
}
