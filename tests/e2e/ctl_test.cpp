// vemtra-ctl's rules for changing services, with the real service manager
// and the fake servers: a root it does not recognise changes nothing, a
// stop still in progress is waited out before the start, two runs started
// together take turns, a run that is killed takes its installer with it,
// and an installer that ends with an error is among the reasons.
#include <gtest/gtest.h>

#include <cstdio>

#include "ansi_text.h"
#include "console_program.h"
#include "e2e_env.h"
#include "fixtures/bundle/fixture_paths.h"
#include "scenario_support.h"
#include "service_probe.h"
#include "test_bundle.h"
#include "ui_driver.h"

namespace e2e {
namespace {

constexpr uint32_t kStopPending = 3;
constexpr uint32_t kRunning = 4;
const std::string kWaitingForTurn = "另一个 vemtra-ctl 正在改动服务，等它结束…\n";

// Prints a run into the test's output, so that a run shows what a user
// would read.
void Show(const std::string& call, const ConsoleRun& run) {
  std::printf("--- vemtra-ctl %s\n%s\n", call.c_str(), Describe(run).c_str());
}

// How many times the program ran as started by vemtra-ctl (its installer
// runs) and by the service manager.
struct RunCounts {
  size_t byCtl = 0;
  size_t byServiceManager = 0;
};
RunCounts CountRuns(const TestBundle& bundle, const std::string& program) {
  RunCounts counts;
  for (const bundle::RunRecord& run : bundle.Runs(program)) {
    counts.byCtl += run.parent == "vemtra-ctl.exe";
    counts.byServiceManager += run.parent == "services.exe";
  }
  return counts;
}

class Ctl : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bundle_.Ok()); }

  // Both services installed and running, as vemtra-ctl autostart leaves them.
  void StartBoth() {
    const ConsoleRun started = RunCtl({"autostart"});
    ASSERT_EQ(started.exitCode, 0u) << Describe(started);
  }

  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
};

TEST_F(Ctl, RemoveWithAnUnrecognisedRootChangesNothing) {
  StartBoth();
  const std::string notes = std::string(kScenarioFolder) + "\\notes.txt";
  ASSERT_TRUE(bundle::CreateFolders(kScenarioFolder));
  wine_test::CreateEmptyFile(notes);
  for (const auto& [root, complaint] : {std::pair<std::string, std::string>{notes, notes + " 不是目录"},
                                        {"C:\\", "C:\\ 下既没有 Extensions 也没有 DIRAvizaver 目录"}}) {
    const ConsoleRun removed = RunCtl({"remove", "--yes", "--root", root});
    Show("remove --yes --root " + root, removed);
    EXPECT_EQ(removed.exitCode, 1u) << Describe(removed);
    EXPECT_TRUE(Holds(removed.err, "vemtra-ctl: 没有改动任何服务：" + complaint));
    EXPECT_EQ(ServiceState(kApache), kRunning) << root;
    EXPECT_EQ(ServiceState(kMySql), kRunning) << root;
  }
}

TEST_F(Ctl, AutoStartRightAfterAStopThatIsStillGoing) {
  StartBoth();
  bundle::FaultSwitches slowStop;
  slowStop.stopTakesSeconds = 10;
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), slowStop));
  const ConsoleRun stopped = RunCtl({"stop", "--wait", "1"});
  Show("stop --wait 1", stopped);
  EXPECT_EQ(stopped.exitCode, 1u);
  EXPECT_TRUE(Holds(stopped.err, "vemtra-ctl: 有服务没有停止：Apache2.4：停止期间\n"));
  ASSERT_EQ(ServiceState(kApache), kStopPending);

  const ConsoleRun started = RunCtl({"autostart"});
  Show("autostart", started);
  EXPECT_EQ(started.exitCode, 0u);
  EXPECT_TRUE(Holds(started.out, "先等正在停止的服务停下，再请求启动：\n  Apache2.4：停止期间\n"));
  EXPECT_TRUE(Holds(started.out, "已请求启动 Apache2.4。\n"));
  EXPECT_TRUE(Holds(started.out, "服务已启动\n"));
  EXPECT_EQ(ServiceState(kApache), kRunning);
  EXPECT_EQ(ServiceState(kMySql), kRunning);
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), {}));
}

// The installer's own word reaches the reasons: it runs hidden with its
// output captured, and its exit code is kept.
TEST_F(Ctl, AnInstallerThatEndsWithAnErrorIsAmongTheReasons) {
  bundle::FaultSwitches fails;
  fails.installFails = true;
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), fails));
  const ConsoleRun started = RunCtl({"autostart", "--wait", "5"});
  Show("autostart, Apache's installer failing", started);
  EXPECT_EQ(started.exitCode, 1u);
  EXPECT_TRUE(Holds(started.out, "有服务没有运行，原因：\nApache2.4 现在的状态：未安装\n"));
  EXPECT_TRUE(Holds(started.out,
                    "Apache2.4 的安装程序以退出代码 1 结束，它的输出：\n"
                    "  fake installer: refusing to install, as switched\n"));
  EXPECT_FALSE(Holds(started.out, "MySQL 的安装程序以退出代码"));
  EXPECT_EQ(ServiceState(kMySql), kRunning);
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), {}));
}

TEST_F(Ctl, TwoAutoStartsTogetherRunEachInstallerOnce) {
  // Apache's installer takes a while, so the first run holds its turn long
  // after the second has started.
  bundle::FaultSwitches slowInstall;
  slowInstall.installHangsSeconds = 5;
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), slowInstall));
  const std::vector<ConsoleRun> runs = RunCtlTogether({{"autostart"}, {"autostart"}});
  int waited = 0;
  for (const ConsoleRun& run : runs) {
    Show("autostart (one of two)", run);
    EXPECT_EQ(run.exitCode, 0u);
    waited += run.out.find(kWaitingForTurn) != std::string::npos;
  }
  EXPECT_EQ(waited, 1) << "one run waits for the other";
  for (const std::string& program : {bundle_.Httpd(), bundle_.Mysqld()}) {
    const RunCounts counts = CountRuns(bundle_, program);
    EXPECT_EQ(counts.byCtl, 1u) << program;
    EXPECT_EQ(counts.byServiceManager, 1u) << program;
  }
  EXPECT_EQ(ServiceState(kApache), kRunning);
  EXPECT_EQ(ServiceState(kMySql), kRunning);
}

TEST_F(Ctl, AKilledRunTakesItsInstallerWithIt) {
  constexpr DWORD kHangSeconds = 6;
  bundle::FaultSwitches hangingInstall;
  hangingInstall.installHangsSeconds = kHangSeconds;
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), hangingInstall));
  {
    StartedConsoleProgram run(Env().ctlProgram, {"autostart"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(uidriver::WaitUntil([&] { return CountRuns(bundle_, bundle_.Httpd()).byCtl == 1; }, 60000, 200))
        << "Apache's installer did not start";
    run.Kill();
  }
  // Had the installer outlived the run, it would register the service once
  // its hang is over.
  Sleep((kHangSeconds + 4) * 1000);
  EXPECT_FALSE(ServiceExists(kApache));
  for (const std::string& note : bundle::ReadNotes(bundle::RunLogPathOf(bundle_.Httpd()))) {
    EXPECT_EQ(note.find("install: registered"), std::string::npos) << note;
  }

  // The killed run's turn is free: the next one does not wait for it.
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), {}));
  const ConsoleRun started = RunCtl({"autostart", "--no-wait"});
  Show("autostart --no-wait, after a run killed during an installer", started);
  EXPECT_EQ(started.exitCode, 0u);
  EXPECT_FALSE(Holds(started.out + started.err, "另一个 vemtra-ctl"));
  EXPECT_EQ(ServiceState(kApache), kRunning);
}

}  // namespace
}  // namespace e2e
