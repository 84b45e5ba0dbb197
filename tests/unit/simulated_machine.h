// A fresh simulated machine: drives C:, D: and E: are empty host folders,
// no service exists and the clock is at its boot value. Tests of the
// bundle's decisions, the diagnosis and the console programs need nothing
// more; window_fixture.h opens the main window on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/sim/sim_background.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"

class SimulatedMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ResetSystem();
    sim::ResetServiceManager();
    sim::ResetBackgroundWork();
    root_ = std::filesystem::temp_directory_path() /
            ("vemtra-unit-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    for (char drive : {'C', 'D', 'E'}) {
      std::filesystem::create_directories(root_ / std::string(1, drive));
      sim::MapDrive(drive, root_ / std::string(1, drive));
    }
  }

  void TearDown() override {
    std::filesystem::remove_all(root_);
    sim::ResetBackgroundWork();
    sim::ResetServiceManager();
    sim::ResetSystem();
  }

  std::filesystem::path root_;
};
