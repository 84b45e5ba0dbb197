// What each handler of the main window receives: the window it was raised
// on and the program's state.
#pragma once

#include "ui/control_model.h"
#include "window/program_state.h"

namespace ui {

struct HandlerContext {
  ControlModel& window;
  ProgramState& state;
};

}  // namespace ui

using MainWindowContext = ui::HandlerContext;
