// Choosing the bundle generation and the MySQL version from the lists.
#pragma once

#include "window/handler_context.h"

void OnGenerationSelected(MainWindowContext& context);
void OnMySqlVersionSelected(MainWindowContext& context);
void OnMySqlListWillPopUp(MainWindowContext& context);
