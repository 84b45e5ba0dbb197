// The once-a-second status monitor and the two service check boxes.
#pragma once

#include "window/handler_context.h"

void OnStatusTimer(MainWindowContext& context);
void OnApacheToggled(MainWindowContext& context);
void OnMySqlToggled(MainWindowContext& context);
