// Registering and starting the two services with the servers' own
// installers, and stopping and removing them after a confirmation.
#pragma once

#include "window/handler_context.h"

void OnAutoStartClicked(MainWindowContext& context);
void OnUninstallClicked(MainWindowContext& context);
