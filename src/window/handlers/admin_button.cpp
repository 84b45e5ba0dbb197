#include "window/handlers/admin_button.h"

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "bundle/bundle.h"
#include "support/system.h"

using namespace controls;

namespace {

bool BothServicesShownRunning() {
  return MainWindow().Checked(kApacheBox) == 1 && MainWindow().Checked(kMySqlBox) == 1;
}

}  // namespace

void OnOpenAdminClicked() {
  const Text address = AdminAddressFor(State().LayoutGeneration);
  if (!address.empty() && BothServicesShownRunning()) OpenUrl(address);
}
