// The tooltips of the window: what the diagnosis finds about each service
// (on its check box) and about the bundle and the rights (on the auto-start
// button). What they need is taken from the window's state when the
// tooltip is about to show; the diagnosis itself runs off the window's
// thread, and its findings are shown again while nothing they came from
// has changed.
#pragma once

#include "ui/window_description.h"
#include "window/handler_context.h"

ui::TooltipWork ApacheBoxTooltip(const MainWindowContext& context);
ui::TooltipWork MySqlBoxTooltip(const MainWindowContext& context);
ui::TooltipWork AutoStartButtonTooltip(const MainWindowContext& context);
