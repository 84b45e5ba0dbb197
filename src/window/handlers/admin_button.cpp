#include "window/handlers/admin_button.h"

#include "bundle/service_setup.h"
#include "support/system.h"
#include "window/main_window.h"

void OnOpenAdminClicked(MainWindowContext& context) {
  const Text address = AdminAddressToOpen(context.state.bundle, ShownRunning(context.window));
  if (!address.empty()) OpenUrl(address);
}
