// What the window shows while it installs, watches, switches and removes
// the two services, and its phpMyAdmin button, with fake installers on the
// simulated platform. The steps of the auto-start and the removal, and
// the admin address, are tested on plain values in service_setup_test.cpp.
#include <gtest/gtest.h>

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "support/system.h"
#include "svcctl/scm.h"
#include "fake_servers.h"
#include "window_fixture.h"

using namespace controls;

namespace {

using namespace shipped;

class ServiceFlows : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    sim::CreateDirectories(kApacheDir + "\\bin");
    sim::CreateDirectories(kMySqlDir + "\\bin");
  }

  void OpenWindow() {
    Window().Open();
    ASSERT_EQ(State().bundle.generation, Generation::From8);
  }

  static uint32_t StateOf(const Text& service) {
    auto found = sim::FindService(service);
    return found ? found->state : 0;
  }

  Text Status() { return Model().Caption(kStatusLine); }

  // What the controls show in one of the two decisive display states.
  struct Display {
    const char* status;
    int checked;  // both boxes
    bool boxesDisabled;
    bool autoStartDisabled;
    bool uninstallDisabled;
    bool adminDisabled;
  };
  static constexpr Display kAllRunning{"服务已启动", 1, false, true, false, false};
  static constexpr Display kNoneRunning{"服务已卸载", 0, true, false, true, true};

  // The display state the last tick left, as the controls show it.
  void ExpectDisplay(const Display& expected) {
    EXPECT_EQ(Status(), expected.status);
    for (const char* box : {kApacheBox, kMySqlBox}) {
      EXPECT_EQ(Model().Checked(box), expected.checked) << box;
      EXPECT_EQ(Model().Disabled(box), expected.boxesDisabled) << box;
    }
    EXPECT_EQ(Model().Disabled(kAutoStartButton), expected.autoStartDisabled);
    EXPECT_EQ(Model().Disabled(kUninstallButton), expected.uninstallDisabled);
    EXPECT_EQ(Model().Disabled(kAdminButton), expected.adminDisabled);
  }
  void ExpectAllRunning() { ExpectDisplay(kAllRunning); }
  void ExpectNoneRunning() { ExpectDisplay(kNoneRunning); }
};

TEST_F(ServiceFlows, MissingServicesAreInstalledAndShownOnceTheyRun) {
  sim::ServiceBehaviour slowStart;
  slowStart.startDelayMs = 1500;
  MakeInstallableBundle(slowStart, {});
  OpenWindow();
  ASSERT_TRUE(Window().Click(kAutoStartButton));
  EXPECT_EQ(sim::ProgramRuns().size(), 2u);  // both installers, from the window's bundle
  EXPECT_EQ(Status(), "服务已安装");

  Window().RunFor(1000);  // still starting: counts as not running
  EXPECT_EQ(Model().Checked(kApacheBox), 0);
  EXPECT_EQ(Model().Checked(kMySqlBox), 1);
  EXPECT_TRUE(Model().Disabled(kAdminButton));
  EXPECT_EQ(Status(), "服务已安装");  // mixed: the status line keeps its text
  Window().RunFor(1000);
  ExpectAllRunning();
}

TEST_F(ServiceFlows, AutoStartOfRunningServicesStillSaysInstalled) {
  MakeRunningBundle();
  OpenWindow();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(Status(), "服务已安装");
}

TEST_F(ServiceFlows, StoppedServicesAreStartedAndShownAtTheNextTick) {
  MakeRegisteredBundle();
  OpenWindow();
  Window().RunFor(1000);
  ExpectNoneRunning();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(Status(), "服务已安装");
  Window().RunFor(1000);
  ExpectAllRunning();
}

TEST_F(ServiceFlows, AServiceThatWillNotStartStillReadsInstalled) {
  sim::ServiceBehaviour broken;
  broken.failsToStart = true;
  MakeRegisteredBundle({}, broken);
  OpenWindow();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(Status(), "服务已安装");
  Window().RunFor(1000);
  EXPECT_EQ(Model().Checked(kApacheBox), 1);
  EXPECT_EQ(Model().Checked(kMySqlBox), 0);
  EXPECT_EQ(Status(), "服务已安装");
  EXPECT_TRUE(Model().Disabled(kAdminButton));
}

TEST_F(ServiceFlows, AFailingInstallerLeavesTheStatusLineAndItsBox) {
  InstallableServer(kMySqlDir, "mysqld.exe", "MySQL");
  sim::RegisterProgram(kApacheDir + "\\bin\\httpd.exe", [](const Text&) {});  // registers nothing
  OpenWindow();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(Status(), "");  // "服务已安装" needs both
  Window().RunFor(1000);
  EXPECT_EQ(Model().Checked(kMySqlBox), 1);
  EXPECT_EQ(Model().Checked(kApacheBox), 0);
}

TEST_F(ServiceFlows, NoLayoutLeavesTheStatusLineEmpty) {
  MakeInstallableBundle();
  Window().Open();
  State().bundle.generation = Generation::Unknown;
  State().bundle.apacheServiceName.clear();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(StateOf("MySQL"), scm::kRunning);  // MySQL's part was done
  EXPECT_EQ(Status(), "");
}

TEST_F(ServiceFlows, AGenerationPickedLaterLeavesTheStatusLineEmpty) {
  MakeInstallableBundle();
  Window().Open();
  State().bundle.apacheServiceName.clear();  // no layout was found at start
  Window().Click(kAutoStartButton);
  EXPECT_EQ(StateOf("MySQL"), scm::kRunning);
  EXPECT_EQ(Status(), "");  // Apache's service has no name to exist under
}

TEST_F(ServiceFlows, TheWindowIsDeafWhileAnInstallerRuns) {
  InstallableServer(kApacheDir, "httpd.exe", "Apache2.4", {}, 4500);
  InstallableServer(kMySqlDir, "mysqld.exe", "MySQL", {}, 0);
  OpenWindow();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(Window().TicksRaised(), 0);
  Window().RunFor(0);
  EXPECT_EQ(Window().TicksRaised(), 1);  // the periods that passed give one tick
  ExpectAllRunning();
}

TEST_F(ServiceFlows, RemovalAnsweredWithCancelTouchesNothing) {
  MakeRunningBundle();
  OpenWindow();
  Window().RunFor(1000);
  ExpectAllRunning();
  size_t requestsBefore = sim::Requests().size();
  for (int answer : {int(kAnswerCancel), -1}) {
    if (answer != -1) sim::QueueMessageAnswer(answer);  // -1: the box is closed
    Window().Click(kUninstallButton);
    EXPECT_EQ(sim::MessagesShown().back().message, "确定准备卸载吗");
    EXPECT_EQ(sim::MessagesShown().back().buttons, kButtonsOkCancel);
  }
  EXPECT_EQ(sim::Requests().size(), requestsBefore);
  EXPECT_EQ(Status(), "服务已启动");
}

TEST_F(ServiceFlows, ConfirmedRemovalStopsAndDeletesBoth) {
  MakeRunningBundle();
  OpenWindow();
  Window().RunFor(1000);
  sim::QueueMessageAnswer(kAnswerOk, 2500);  // the box stays open: ticks go on
  Window().Click(kUninstallButton);
  EXPECT_EQ(Window().TicksRaised(), 3);
  EXPECT_EQ(Status(), "MySQL服务未安装");
  Window().RunFor(1000);
  ExpectNoneRunning();
}

TEST_F(ServiceFlows, AServiceStillStoppingGetsNoRemovalText) {
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 3000;
  MakeRunningBundle({}, slowStop);
  OpenWindow();
  sim::QueueMessageAnswer(kAnswerOk);
  Window().Click(kUninstallButton);
  EXPECT_EQ(Status(), "Apache服务未安装");  // MySQL is marked, still stopping
  Window().RunFor(4000);
  EXPECT_FALSE(ServiceController().Exists("MySQL"));
  ExpectNoneRunning();
}

TEST_F(ServiceFlows, RemovalWithoutAnApacheNameSaysApacheIsNotInstalled) {
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 3000;
  MakeRunningBundle({}, slowStop);
  OpenWindow();
  State().bundle.apacheServiceName.clear();
  sim::QueueMessageAnswer(kAnswerOk);
  Window().Click(kUninstallButton);
  EXPECT_EQ(Status(), "Apache服务未安装");
}

TEST_F(ServiceFlows, TogglesSwitchOneServiceAndTheMessageStaysThroughMixedTicks) {
  MakeRunningBundle();
  OpenWindow();
  Window().RunFor(1000);
  ExpectAllRunning();

  ASSERT_TRUE(Window().Click(kApacheBox));
  EXPECT_EQ(StateOf("Apache2.4"), scm::kStopped);
  EXPECT_EQ(Status(), "Apache服务已停止");
  Window().RunFor(3000);
  EXPECT_EQ(Status(), "Apache服务已停止");
  EXPECT_EQ(Model().Checked(kApacheBox), 0);
  EXPECT_FALSE(Model().Disabled(kApacheBox));
  EXPECT_FALSE(Model().Disabled(kMySqlBox));
  EXPECT_TRUE(Model().Disabled(kAdminButton));
  EXPECT_TRUE(Model().Disabled(kAutoStartButton));  // as the last all-running tick left it

  ASSERT_TRUE(Window().Click(kApacheBox));
  EXPECT_EQ(Status(), "Apache服务已启动");
  Window().RunFor(1000);
  ExpectAllRunning();

  Window().Click(kMySqlBox);
  EXPECT_EQ(Status(), "MySQL服务已停止");
  Window().Click(kApacheBox);
  Window().RunFor(1000);
  ExpectNoneRunning();
  EXPECT_FALSE(Window().Click(kApacheBox));  // disabled: the way back is 自启
}

TEST_F(ServiceFlows, AToggleThatFailsStillSaysWhatWasAsked) {
  sim::ServiceBehaviour broken;
  broken.failsToStart = true;
  MakeRegisteredBundle({}, broken);
  ServiceController().Start("Apache2.4");
  OpenWindow();
  Window().RunFor(1000);  // mixed: boxes keep the template's enabled state
  ASSERT_TRUE(Window().Click(kMySqlBox));
  EXPECT_EQ(Status(), "MySQL服务已启动");
  Window().RunFor(1000);
  EXPECT_EQ(Model().Checked(kMySqlBox), 0);
}

TEST_F(ServiceFlows, PendingAndPausedStatesCountAsNotRunning) {
  MakeRunningBundle();
  OpenWindow();
  for (uint32_t state : {scm::kStartPending, scm::kStopPending, scm::kContinuePending, scm::kPausePending,
                         scm::kPaused}) {
    sim::ForceServiceState("MySQL", scm::kRunning);
    Window().RunFor(1000);
    ExpectAllRunning();
    sim::ForceServiceState("MySQL", state);
    Window().RunFor(1000);
    EXPECT_EQ(Model().Checked(kMySqlBox), 0) << state;
    EXPECT_EQ(Status(), "服务已启动") << state;  // mixed keeps the line
    EXPECT_TRUE(Model().Disabled(kAdminButton));
  }
}

TEST_F(ServiceFlows, InstalledTextIsReplacedAtTheNextDecisiveTick) {
  MakeRegisteredBundle();
  OpenWindow();
  Window().Click(kAutoStartButton);
  EXPECT_EQ(Status(), "服务已安装");
  Window().RunFor(1000);
  EXPECT_EQ(Status(), "服务已启动");
}

// The button opens the page the two boxes allow, whatever the services do
// meanwhile (here none exists).
TEST_F(ServiceFlows, TheAdminButtonGoesByTheBoxesShown) {
  struct Case {
    bool apacheChecked;
    bool mysqlChecked;
    bool opens;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  Window().Open();
  State().bundle.generation = Generation::From8;
  for (const Case& c : cases) {
    Model().SetChecked(kApacheBox, c.apacheChecked);
    Model().SetChecked(kMySqlBox, c.mysqlChecked);
    const size_t openedBefore = sim::OpenedUrls().size();
    Model().Raise(kAdminButton, ui::Event::Clicked);
    sim::FinishBackgroundWork();  // Apache's port is read off the window's thread
    ASSERT_EQ(sim::OpenedUrls().size(), openedBefore + (c.opens ? 1 : 0)) << c.apacheChecked << c.mysqlChecked;
    if (c.opens) {
      EXPECT_EQ(sim::OpenedUrls().back(), "http://localhost/phpMyAdmin4.8.5/");
    }
  }
}

TEST_F(ServiceFlows, TheAdminButtonWorksOnlyAfterATickFindsBothRunning) {
  MakeRegisteredBundle();
  OpenWindow();
  Window().Click(kAutoStartButton);
  Window().RunFor(1000);
  ASSERT_TRUE(Window().Click(kAdminButton));
  sim::FinishBackgroundWork();
  ASSERT_EQ(sim::OpenedUrls().size(), 1u);
  EXPECT_EQ(sim::OpenedUrls()[0], "http://localhost/phpMyAdmin4.8.5/");
  Window().Click(kMySqlBox);
  Window().RunFor(1000);
  EXPECT_FALSE(Window().Click(kAdminButton));
}

}  // namespace
