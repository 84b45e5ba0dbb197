// The main window open on a headless view of a fresh simulated machine
// (simulated_machine.h), with the program state at its initial values.
#pragma once

#include <memory>

#include "platform/sim/headless_window.h"
#include "simulated_machine.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"

class MainWindowTest : public SimulatedMachine {
 protected:
  void SetUp() override {
    SimulatedMachine::SetUp();
    ResetProgramState();
    State().Services = std::make_unique<ServiceController>();
    model_ = std::make_unique<ui::ControlModel>(MainWindowTemplate());
    AttachMainWindow(model_.get());
    window_ = std::make_unique<sim::HeadlessWindow>(*model_);
  }

  void TearDown() override {
    window_.reset();
    AttachMainWindow(nullptr);
    model_.reset();
    ResetProgramState();
    SimulatedMachine::TearDown();
  }

  ui::ControlModel& Model() { return *model_; }
  sim::HeadlessWindow& Window() { return *window_; }

  std::unique_ptr<ui::ControlModel> model_;
  std::unique_ptr<sim::HeadlessWindow> window_;
};
