// The tooltips of the window: what the diagnosis finds about each service
// (on its check box) and about the bundle and the rights (on the auto-start
// button), worked out from the window's state when the tooltip shows.
#pragma once

#include "support/text.h"
#include "window/handler_context.h"

Text ApacheBoxTooltip(const MainWindowContext& context);
Text MySqlBoxTooltip(const MainWindowContext& context);
Text AutoStartButtonTooltip(const MainWindowContext& context);
