// The main window open on a headless view of a fresh simulated machine
// (simulated_machine.h), with the program state at its initial values and
// the handlers' context pointing at both.
#pragma once

#include <memory>

#include "platform/sim/headless_window.h"
#include "simulated_machine.h"
#include "window/controls.h"
#include "window/handler_context.h"
#include "window/main_window.h"
#include "window/program_state.h"

class MainWindowTest : public SimulatedMachine {
 protected:
  void SetUp() override {
    SimulatedMachine::SetUp();
    state_.Services = std::make_unique<ServiceController>();
    model_ = std::make_unique<ui::ControlModel>(MainWindowTemplate());
    context_ = std::make_unique<MainWindowContext>(MainWindowContext{*model_, state_});
    model_->SetHandlerContext(context_.get());
    window_ = std::make_unique<sim::HeadlessWindow>(*model_);
  }

  void TearDown() override {
    window_.reset();
    context_.reset();
    model_.reset();
    state_ = ProgramState();
    SimulatedMachine::TearDown();
  }

  ui::ControlModel& Model() { return *model_; }
  sim::HeadlessWindow& Window() { return *window_; }
  ProgramState& State() { return state_; }
  MainWindowContext& Context() { return *context_; }

  ProgramState state_;
  std::unique_ptr<ui::ControlModel> model_;
  std::unique_ptr<MainWindowContext> context_;
  std::unique_ptr<sim::HeadlessWindow> window_;
};
