// Opening the bundle's phpMyAdmin page while both services run.
#pragma once

#include "window/handler_context.h"

void OnOpenAdminClicked(MainWindowContext& context);
