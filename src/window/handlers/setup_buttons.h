// Registering and starting the two services with the servers' own
// installers, and stopping and removing them after a confirmation.
#pragma once

void OnAutoStartClicked();
void OnUninstallClicked();
