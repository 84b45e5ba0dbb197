#include "services/admin_launcher.h"

#include "app/controls.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "location/bundle.h"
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
