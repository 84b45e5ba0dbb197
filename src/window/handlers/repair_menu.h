// The shortcut menus of the two check boxes and the auto-start button: the
// repairs of what the control checks (window/handlers/control_checks.h),
// the next steps of causes without one, undoing the last repair, and the
// findings copied as text. The plan is worked out off the window's thread;
// the menu shows where it was asked for once the plan is there, when the
// user is still at the control.
#pragma once

#include "window/handler_context.h"

void OnApacheBoxMenu(MainWindowContext& context);
void OnMySqlBoxMenu(MainWindowContext& context);
void OnAutoStartMenu(MainWindowContext& context);
