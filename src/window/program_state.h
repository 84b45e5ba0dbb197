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
  // The MySQL directory that the MySQL row shows, which a version choice
  // rebuilds from; its label only mirrors it. It can differ from
  // bundle.mySqlDir: a folder chosen while no layout is known is shown but
  // leaves the bundle alone.
  Text shownMySqlDir;
  int32_t MySqlPrevIndex = 0;
  // The version texts of the lists when the window opened.
  Text ApacheVersion;
  Text MySqlVersion;
  // A shortcut menu was asked for and its plan is being worked out.
  bool repairMenuComing = false;
};
