// Start and end of the program on the headless window.
#include <gtest/gtest.h>

#include <functional>

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program.h"
#include "window/program_state.h"
#include "platform/sim/headless_window.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "svcctl/scm.h"
#include "window_fixture.h"

using namespace controls;

namespace {

class ProgramLifecycle : public SimulatedMachine {
 protected:
  void TearDown() override {
    sim::SetWindowScript(nullptr);
    SimulatedMachine::TearDown();
  }

  ProgramState& State() { return state_; }

  ProgramState state_;

  // Runs the program with `script` standing for the user. Assertions inside
  // the script count only if it runs: the test fails when it does not.
  int StartProgramWith(const std::function<void(sim::HeadlessWindow&)>& script) {
    bool ran = false;
    sim::SetWindowScript([&](sim::HeadlessWindow& window) {
      ran = true;
      script(window);
    });
    const int code = RunMainWindow(state_);
    EXPECT_TRUE(ran) << "the window never ran its script";
    return code;
  }

  // A service program that runs until told to stop.
  void InstallRunningService(const Text& name) {
    sim::RegisterServiceProgram("C:\\svc.exe", [](const Text&) { return sim::ServiceBehaviour(); });
    ServiceController services;
    ASSERT_TRUE(services.Create(name, name, "C:\\svc.exe"));
    ASSERT_TRUE(services.Start(name));
  }
};

TEST_F(ProgramLifecycle, RunsTheWindowAndReleasesEverythingAtExit) {
  sim::CreateDirectories("C:\\vemtra_pro\\Extensions\\Apache2.4.39");
  sim::CreateDirectories("C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  const int code = StartProgramWith([&](sim::HeadlessWindow& window) {
    ASSERT_NE(State().Services, nullptr);
    EXPECT_EQ(window.Model().Period(kStatusTimer), 1000);  // the created event has run
    EXPECT_EQ(State().bundle.root, "C:\\vemtra_pro");
    EXPECT_EQ(State().shownMySqlDir, "C:\\vemtra_pro\\Extensions\\mysql5.7.26");
    EXPECT_EQ(State().ApacheVersion, "2.4.39");
    window.RunFor(1000);
    EXPECT_EQ(window.TicksRaised(), 1);
  });
  EXPECT_EQ(code, 0);

  ProgramState& state = State();
  EXPECT_EQ(state.Services, nullptr);
  const Bundle& bundle = state.bundle;
  for (const Text* field : std::initializer_list<const Text*>{&bundle.apacheServiceName, &bundle.mySqlDir, &bundle.root, &bundle.apacheDir,
                            &state.shownMySqlDir, &state.ApacheVersion, &state.MySqlVersion}) {
    EXPECT_TRUE(field->empty());
  }
  EXPECT_EQ(bundle.generation, Generation::Unknown);
  EXPECT_EQ(sim::OpenHandleCount(), 0);
}

TEST_F(ProgramLifecycle, ClosedRightAwayWithoutABundle) {
  EXPECT_EQ(StartProgramWith([](sim::HeadlessWindow&) {}), 0);
  EXPECT_EQ(State().Services, nullptr);
  EXPECT_TRUE(State().bundle.root.empty());
  EXPECT_EQ(State().MySqlPrevIndex, 0);
}

TEST_F(ProgramLifecycle, EndingTheProgramLeavesRunningServicesRunning) {
  InstallRunningService("Apache2.4");
  InstallRunningService("MySQL");
  sim::CreateDirectories("C:\\vemtra_pro\\Extensions");
  StartProgramWith([](sim::HeadlessWindow& window) { window.RunFor(1000); });
  EXPECT_EQ(sim::FindService("Apache2.4")->state, scm::kRunning);
  EXPECT_EQ(sim::FindService("MySQL")->state, scm::kRunning);
  for (const sim::Request& request : sim::Requests()) EXPECT_EQ(request.what, "start") << request.service;

  // A new start of the program shows both running at its first tick.
  state_ = ProgramState();
  StartProgramWith([](sim::HeadlessWindow& window) {
    window.RunFor(1000);
    EXPECT_EQ(window.Model().Checked(kApacheBox), 1);
    EXPECT_EQ(window.Model().Checked(kMySqlBox), 1);
    EXPECT_EQ(window.Model().Caption(kStatusLine), "服务已启动");
  });
}

TEST_F(ProgramLifecycle, PreviousIndexStaysZeroUntilTheListOpens) {
  sim::CreateDirectories("C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  StartProgramWith([this](sim::HeadlessWindow& window) {
    window.Pick(kMySqlVersionList, 2);  // from the keyboard, the list never opened
    EXPECT_EQ(State().MySqlPrevIndex, 0);
    window.OpenList(kMySqlVersionList);
    EXPECT_EQ(State().MySqlPrevIndex, 0);  // the failed pick went back to index 0
    window.Pick(kMySqlVersionList, 4);
    window.OpenList(kMySqlVersionList);
    EXPECT_EQ(State().MySqlPrevIndex, 0);
  });
}

}  // namespace
