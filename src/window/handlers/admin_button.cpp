#include "window/handlers/admin_button.h"

#include <memory>

#include "bundle/service_setup.h"
#include "diagnosis/diagnosis.h"
#include "support/system.h"
#include "ui/background_work.h"
#include "window/main_window.h"

// The page opens on the port Apache's configuration listens on (after a
// repair moved it off a taken port 80, say); reading the configuration
// runs off the window's thread.
void OnOpenAdminClicked(MainWindowContext& context) {
  if (AdminAddressToOpen(context.state.bundle, ShownRunning(context.window)).empty()) return;
  auto address = std::make_shared<Text>();
  ui::RunInBackground([bundle = context.state.bundle, address] { *address = AdminAddressOnApachesPort(bundle); },
                      [address] {
                        if (!address->empty()) OpenUrl(*address);
                      });
}
