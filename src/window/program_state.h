// The state that the main window's handlers share for the whole run.
#pragma once

#include <cstdint>
#include <memory>

#include "bundle/bundle.h"
#include "support/text.h"
#include "svcctl/service_controller.h"

struct ProgramState {
  std::unique_ptr<ServiceController> Services;
  // The bundle as the window has found and chosen it: root, generation,
  // the two server directories and Apache's service name.
  Bundle bundle;
  int32_t MySqlPrevIndex = 0;
  // The version texts of the lists when the window opened.
  Text ApacheVersion;
  Text MySqlVersion;
};
