// The rules of vemtra-ctl's commands that change services, on the simulated
// machine: they act only on a bundle they recognise, work through pending
// states, say the services' real end state, give a reason for every service
// that does not run, and take turns with other runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/ctl_change_turn.h"
#include "ctl_fixture.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine_lock.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "support/system.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"

namespace {

using namespace ctl_test;

// How the bundle at the first candidate root is laid out.
enum class Layout {
  None,         // no bundle at any candidate root
  From8,        // the bundle from 8.0 on (Apache2.4.39, mysql5.7.26)
  From8NoApacheDir,
  Before8,      // DIRAvizaver\Apache and DIRAvizaver\mysql
};

// What a service is doing when the command starts.
enum class Staged {
  Absent,
  Stopped,
  Running,
  StartPending,   // for 1.5 s more
  StopPending,    // for 2 s more
  StuckStarting,  // start pending for ten minutes
  StuckStopping,  // stop pending for ten minutes, once asked to stop
  StopAnswerLost,  // running; stops when asked, but the manager loses its answer
};

constexpr uint32_t kAbsent = 0;
constexpr uint64_t kStartMs = 1500;
constexpr uint64_t kStopMs = 2000;
constexpr uint64_t kStuckMs = 600000;

sim::ServiceBehaviour BehaviourOf(Staged staged) {
  sim::ServiceBehaviour behaviour;
  if (staged == Staged::StartPending) behaviour.startDelayMs = kStartMs;
  if (staged == Staged::StuckStarting) behaviour.startDelayMs = kStuckMs;
  if (staged == Staged::StopPending) behaviour.stopDelayMs = kStopMs;
  if (staged == Staged::StuckStopping) behaviour.stopDelayMs = kStuckMs;
  behaviour.stopAnswerLost = staged == Staged::StopAnswerLost;
  return behaviour;
}

struct ServerPlace {
  Text dir;
  const char* program;
  Text service;
};

class CtlRules : public BundleCli {
 protected:
  void SetUp() override {
    BundleCli::SetUp();
    sim::CreateFile("C:\\notes.txt", "not a bundle");
  }

  // Lays out the bundle and puts each service into its staged state.
  void Stage(Layout layout, Staged apache, Staged mysql) {
    if (layout == Layout::None) return;
    const bool before8 = layout == Layout::Before8;
    const ServerPlace apachePlace{before8 ? kRoot + "\\DIRAvizaver\\Apache" : kApacheDir, "httpd.exe", "Apache2.4"};
    const ServerPlace mySqlPlace{before8 ? kRoot + "\\DIRAvizaver\\mysql" : kMySqlDir, "mysqld.exe", "MySQL"};
    for (const auto& [place, staged] : {std::pair{apachePlace, apache}, {mySqlPlace, mysql}}) {
      if (layout == Layout::From8NoApacheDir && place.service == "Apache2.4") {
        sim::CreateDirectories(kRoot + "\\Extensions");
        continue;
      }
      InstallableServer(place.dir, place.program, place.service, BehaviourOf(staged));
      StageService(place, staged);
    }
    if (layout != Layout::From8NoApacheDir) WriteServerConfigs(kRoot, apachePlace.dir, mySqlPlace.dir);
  }

  static void StageService(const ServerPlace& place, Staged staged) {
    if (staged == Staged::Absent) return;
    ServiceController services;
    ASSERT_TRUE(services.Create(place.service, place.service, "\"" + place.dir + "\\bin\\" + place.program + "\" --run-as-service"));
    if (staged == Staged::Stopped) return;
    ASSERT_TRUE(services.Start(place.service));
    if (staged == Staged::StopPending || staged == Staged::StuckStopping) {
      ASSERT_TRUE(services.Stop(place.service));
    }
  }

  // A fresh machine for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }

  // The requests the manager received from the `first`th on, as "service what".
  static std::vector<Text> RequestsSince(size_t first) {
    std::vector<Text> made;
    for (size_t i = first; i < sim::Requests().size(); ++i) {
      made.push_back(sim::Requests()[i].service + " " + sim::Requests()[i].what);
    }
    return made;
  }
};

struct RuleCase {
  const char* name;
  std::vector<Text> args;
  Layout layout;
  Staged apache;
  Staged mysql;
  std::vector<Text> requests;
  int code;
  std::vector<const char*> says;  // in the output or the error output
  uint32_t apacheAfter;
  uint32_t mySqlAfter;
};

const Text kNothingChanged = "vemtra-ctl: 没有改动任何服务：";

TEST_F(CtlRules, ChangesOnlyARecognisedBundleThroughPendingStatesAndSaysTheEndState) {
  using enum Staged;
  using scm::kRunning, scm::kStopped, scm::kStartPending, scm::kStopPending;
  const RuleCase cases[] = {
      // A root, layout or MySQL version that is not recognised: no request at all.
      {"root is a file", {"remove", "--yes", "--root", "C:\\notes.txt"}, Layout::From8, Running, Running, {}, 1,
       {"C:\\notes.txt 不是目录，请用 --root 指定Vemtra的安装目录"}, kRunning, kRunning},
      {"root is a drive without a layout", {"stop", "--root", "C:\\"}, Layout::From8, Running, Running, {}, 1,
       {"C:\\ 下既没有 Extensions 也没有 DIRAvizaver 目录，认不出布局，请用 --root"}, kRunning, kRunning},
      {"root is empty", {"stop", "--root", ""}, Layout::From8, Running, Running, {}, 1,
       {"--root 给的目录是空的"}, kRunning, kRunning},
      {"root is a share", {"remove", "--yes", "--root", "\\\\127.0.0.1\\x"}, Layout::From8, Running, Running, {}, 1,
       {"\\\\127.0.0.1\\x 不是目录"}, kRunning, kRunning},
      {"root is a device", {"stop", "--root", "NUL"}, Layout::From8, Running, Running, {}, 1, {"NUL 不是目录"},
       kRunning, kRunning},
      {"no root anywhere", {"autostart"}, Layout::None, Absent, Absent, {}, 1,
       {"没有找到Vemtra目录，请用 --root 指定"}, kAbsent, kAbsent},
      {"generation without its marker", {"stop", "--generation", "8.0前"}, Layout::From8, Running, Running, {}, 1,
       {"C:\\vemtra_pro 下没有 DIRAvizaver 目录，不是8.0前的布局（它是8.0后的布局），请用 --generation"},
       kRunning, kRunning},
      {"MySQL version without a folder", {"autostart", "--mysql", "5.5.29"}, Layout::From8, Stopped, Stopped, {}, 1,
       {"没有MySQL 5.5.29 的目录 C:\\vemtra_pro\\Extensions\\mysql5.5.29，请用 --mysql 指定一个有的版本：5.7.26"},
       kStopped, kStopped},
      {"MySQL version before 8.0", {"stop", "--mysql", "5.7.26"}, Layout::Before8, Running, Running, {}, 1,
       {"8.0前的布局只有一个MySQL目录，不分版本，请去掉 --mysql 5.7.26"}, kRunning, kRunning},
      {"auto-start without the Apache directory", {"autostart"}, Layout::From8NoApacheDir, Absent, Stopped, {}, 1,
       {"没有找到Apache目录 C:\\vemtra_pro\\Extensions\\Apache2.4.39，autostart 要运行它的安装程序"}, kAbsent,
       kStopped},
      // stop: a start in progress ends before the stop is asked for.
      {"stop both running", {"stop"}, Layout::From8, Running, Running, {"Apache2.4 stop", "MySQL stop"}, 0,
       {"已请求停止 Apache2.4。\n已请求停止 MySQL。\n", "服务已停止\n"}, kStopped, kStopped},
      {"stop whose answer is lost while Apache stops", {"stop"}, Layout::From8, StopAnswerLost, Running,
       {"Apache2.4 stop", "MySQL stop"}, 0, {"已请求停止 Apache2.4。\n已请求停止 MySQL。\n", "服务已停止\n"}, kStopped,
       kStopped},
      {"stop while Apache starts", {"stop"}, Layout::From8, StartPending, Running, {"Apache2.4 stop", "MySQL stop"}, 0,
       {"先等正在启动的服务启动完，再请求停止：\n  Apache2.4：启动期间\n  Apache2.4：正运行\n", "服务已停止\n"}, kStopped,
       kStopped},
      {"stop while Apache stops, MySQL not installed", {"stop"}, Layout::From8, StopPending, Absent, {}, 0,
       {"  Apache2.4：停止期间\n", "  Apache2.4：已停止\n", "没有在运行的服务：Apache2.4：已停止，MySQL：未安装\n"}, kStopped,
       kAbsent},
      {"stop with nothing installed", {"stop"}, Layout::From8, Absent, Absent, {}, 0,
       {"没有在运行的服务：Apache2.4：未安装，MySQL：未安装\n"}, kAbsent, kAbsent},
      {"stop while Apache never finishes starting", {"stop", "--wait", "3"}, Layout::From8, StuckStarting, Running, {}, 1,
       {"等了 3 秒仍未完成。\n", "没有改动任何服务：3 秒内有服务没有启动完（Apache2.4：启动期间）"}, kStartPending,
       kRunning},
      // autostart: a stop in progress ends before the start is asked for.
      {"auto-start while Apache stops", {"autostart"}, Layout::From8, StopPending, Running,
       {"Apache2.4 config", "Apache2.4 start"}, 0,
       {"先等正在停止的服务停下，再请求启动：\n  Apache2.4：停止期间\n  Apache2.4：已停止\n", "已请求启动 Apache2.4。\n",
        "服务已启动\n"},
       kRunning, kRunning},
      {"auto-start while Apache starts", {"autostart"}, Layout::From8, StartPending, Absent,
       {"Apache2.4 config", "Apache2.4 start", "MySQL start"}, 0,
       {"Apache2.4 正在启动。\n", "正在运行 MySQL 的安装程序", "服务已启动\n"}, kRunning, kRunning},
      {"auto-start while Apache never finishes stopping", {"autostart", "--wait", "3"}, Layout::From8, StuckStopping,
       Stopped, {}, 1, {"没有改动任何服务：3 秒内有服务没有停下（Apache2.4：停止期间）"}, kStopPending, kStopped},
      // remove: a start in progress ends before the stop and the deletion.
      {"remove while Apache starts and MySQL stops", {"remove", "--yes"}, Layout::From8, StartPending, StopPending,
       {"Apache2.4 stop", "Apache2.4 delete", "MySQL stop", "MySQL delete"}, 0,
       {"先等正在启动的服务启动完，再请求停止和删除：\n", "服务已卸载\n"}, kAbsent, kAbsent},
      {"remove with nothing installed", {"remove", "--yes"}, Layout::From8, Absent, Absent, {}, 0, {"服务已卸载\n"},
       kAbsent, kAbsent},
      {"remove of a service that will not stop", {"remove", "--yes", "--wait", "3"}, Layout::From8, Running,
       StuckStopping, {"Apache2.4 stop", "Apache2.4 delete", "MySQL stop", "MySQL delete"}, 1,
       {"vemtra-ctl: 有服务仍未移除：MySQL：停止期间（运行 vemtra-ctl doctor 查看原因）\n"}, kAbsent, kStopPending},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Stage(c.layout, c.apache, c.mysql);
    const size_t requestsBefore = sim::Requests().size();
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << Shown(run);
    EXPECT_EQ(RequestsSince(requestsBefore), c.requests) << Shown(run);
    for (const char* said : c.says) {
      EXPECT_TRUE(Has(run.out + run.err, said)) << "missing: " << sim::GbkToUtf8(said) << "\n" << Shown(run);
    }
    if (c.requests.empty() && c.code == 1) {
      EXPECT_EQ(run.err.rfind(kNothingChanged, 0), 0u) << Shown(run);
      EXPECT_TRUE(sim::CommandLinesTried().empty()) << "no installer runs";
    }
    EXPECT_EQ(StateOf("Apache2.4"), c.apacheAfter) << Shown(run);
    EXPECT_EQ(StateOf("MySQL"), c.mySqlAfter) << Shown(run);
  }
}

// The reasons printed for a service that does not end up running are never
// an empty list, also where the diagnosis finds nothing wrong with it.
TEST_F(CtlRules, EveryServiceThatDoesNotRunHasAReason) {
  struct Case {
    const char* name;
    Staged apache;
    bool userRights;
    std::vector<const char*> says;
    const char* notSaid;
  };
  const Case cases[] = {
      {"start refused", Staged::Stopped, true,
       {"有服务没有运行，原因：\nApache2.4 现在的状态：已停止\n", "启动 Apache2.4 的请求没有被接受（错误 5）：拒绝访问。\n"},
       "服务已启动"},
      {"still starting", Staged::StuckStarting, false,
       {"有服务没有运行，原因：\nApache2.4 现在的状态：启动期间\n"},
       // The refusal of a start of a service that is starting explains nothing.
       "错误 1056"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Stage(Layout::From8, c.apache, Staged::Running);
    if (c.userRights) sim::SetRights(sim::Rights::User);
    const CliRun run = Run({"autostart", "--wait", "2"});
    EXPECT_EQ(run.code, 1) << Shown(run);
    for (const char* said : c.says) {
      EXPECT_TRUE(Has(run.out, said)) << "missing: " << sim::GbkToUtf8(said) << "\n" << Shown(run);
    }
    EXPECT_FALSE(Has(run.out, c.notSaid)) << Shown(run);
    EXPECT_FALSE(Has(run.out, "MySQL 现在的状态")) << "MySQL runs\n" << Shown(run);
    EXPECT_TRUE(Has(run.out, "（运行 vemtra-ctl doctor 查看全部检查结果）\n")) << Shown(run);
  }
}

// An installer of this run that ended with an error is among the reasons
// of a service that does not run: its exit code and its own lines, each on
// one line.
TEST_F(CtlRules, AnInstallerThatEndsWithAnErrorIsAmongTheReasons) {
  struct Case {
    const char* name;
    sim::ProgramEnd end;
    bool registers;
    std::vector<const char*> says;
    const char* notSaid;
  };
  const Case cases[] = {
      {"ends with 1 and says why",
       {1, "AH00369: Failed to open the Windows service manager\r\n\tperhaps\x07 not an administrator\r\n\r\n"},
       false,
       {"Apache2.4 现在的状态：未安装\n",
        "Apache2.4 的安装程序以退出代码 1 结束，它的输出：\n"
        "  AH00369: Failed to open the Windows service manager\n"
        "  \\x09perhaps\\x07 not an administrator\n"},
       "没有输出"},
      {"ends with 3 silently", {3, ""}, false, {"Apache2.4 的安装程序以退出代码 3 结束，没有输出。\n"}, "它的输出"},
      {"registers, then the start is refused", {0, "installed\r\n"}, true,
       {"Apache2.4 现在的状态：已停止\n"}, "的安装程序以退出代码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    sim::RegisterProgram(kApacheDir + "\\bin\\httpd.exe", [&c](const Text&) {
      if (c.registers) {
        ServiceController().Create("Apache2.4", "Apache2.4", "\"" + kApacheDir + "\\bin\\httpd.exe\" --run-as-service",
                                   "", false, std::nullopt, scm::kDisabled);
      }
      return c.end;
    });
    Stage(Layout::From8, Staged::Absent, Staged::Running);
    if (c.registers) sim::RefuseServiceAccess("Apache2.4", scm::kServiceChangeConfig);  // stays disabled
    const CliRun run = Run({"autostart", "--wait", "2"});
    EXPECT_EQ(run.code, 1) << Shown(run);
    for (const char* said : c.says) {
      EXPECT_TRUE(Has(run.out, said)) << "missing: " << sim::GbkToUtf8(said) << "\n" << Shown(run);
    }
    EXPECT_FALSE(Has(run.out, c.notSaid)) << Shown(run);
    ASSERT_FALSE(sim::ProgramRuns().empty());
    EXPECT_TRUE(sim::ProgramRuns()[0].wait);
    EXPECT_EQ(sim::ProgramRuns()[0].showMode, kShowHidden);
  }
}

// A manager that cannot be asked is never read as services that are not
// there: the states cannot be read, nothing counts as stopped or removed.
TEST_F(CtlRules, AManagerThatCannotBeAskedIsNoServicesGone) {
  constexpr uint32_t kRpcServerUnavailable = 1722;
  struct Case {
    std::vector<Text> args;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {{"status"}, {"Apache服务  Apache2.4：读不到状态（错误 1722）\n"}},
      {{"stop", "--wait", "1"}, {"有服务没有停止：Apache2.4：读不到状态（错误 1722），MySQL：读不到状态（错误 1722）"}},
      {{"remove", "--yes", "--wait", "1"},
       {"删除 Apache2.4 的请求没有被接受（错误 1722）。\n删除 MySQL 的请求没有被接受（错误 1722）。\n",
        "有服务仍未移除：Apache2.4：读不到状态（错误 1722）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sim::GbkToUtf8(c.args[0]));
    Fresh();
    Stage(Layout::From8, Staged::Running, Staged::Running);
    sim::SetManagerUnreachable(kRpcServerUnavailable);
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.code, 1) << Shown(run);
    for (const char* said : c.says) {
      EXPECT_TRUE(Has(run.out + run.err, said)) << "missing: " << sim::GbkToUtf8(said) << "\n" << Shown(run);
    }
    for (const char* never : {"未安装", "服务已卸载", "服务已停止", "没有在运行的服务", "已请求停止并删除"}) {
      EXPECT_FALSE(Has(run.out + run.err, never)) << sim::GbkToUtf8(never) << "\n" << Shown(run);
    }
    sim::SetManagerUnreachable(0);
    EXPECT_EQ(StateOf("Apache2.4"), scm::kRunning);
    EXPECT_EQ(StateOf("MySQL"), scm::kRunning);
  }
}

// A removal that the manager refuses says so, service by service; a
// service marked for deletion is on its way out.
TEST_F(CtlRules, RemoveSaysWhichDeletionWasRefused) {
  // MySQL is stopping for ten minutes, already marked for deletion: the
  // removal's own request is refused with 1072, which is no refusal.
  Stage(Layout::From8, Staged::Running, Staged::StuckStopping);
  ASSERT_TRUE(ServiceController().Delete("MySQL"));
  sim::RefuseServiceAccess("Apache2.4", scm::kDelete);
  const CliRun run = Run({"remove", "--yes", "--wait", "2"});
  EXPECT_EQ(run.code, 1) << Shown(run);
  EXPECT_TRUE(Has(run.out, "删除 Apache2.4 的请求没有被接受（错误 5）。\n已请求停止并删除；服务停止后才会被移除：\n"))
      << Shown(run);
  EXPECT_FALSE(Has(run.out, "删除 MySQL")) << Shown(run);
  EXPECT_TRUE(Has(run.err, "有服务仍未移除：Apache2.4：已停止，MySQL：停止期间")) << Shown(run);
}

// A run that changes services holds the turn while it works (its installers
// run inside it) and lets go at its end; the programs it starts end with
// it. Commands that only read take no turn and tie nothing.
TEST_F(CtlRules, ChangingCommandsHoldTheTurnAndTieTheirInstallers) {
  // Apache's installer, registered before the bundle's own, notes whether
  // the turn is held while it runs.
  std::vector<bool> turnHeldByInstaller;
  sim::RegisterProgram(kApacheDir + "\\bin\\httpd.exe", [&](const Text&) {
    turnHeldByInstaller.push_back(sim::MachineLockTaken(kChangeTurnLock));
    ServiceController().Create("Apache2.4", "Apache2.4", "\"" + kApacheDir + "\\bin\\httpd.exe\" --run-as-service");
  });
  Stage(Layout::From8, Staged::Absent, Staged::Absent);
  for (const char* reading : {"status", "doctor", "open-admin", "help"}) {
    Run({reading});
    EXPECT_FALSE(sim::StartedProgramsTied()) << reading;
  }
  const CliRun run = Run({"autostart"});
  EXPECT_EQ(run.code, 0) << Shown(run);
  EXPECT_EQ(turnHeldByInstaller, std::vector<bool>{true});
  EXPECT_TRUE(sim::StartedProgramsTied());
  EXPECT_FALSE(sim::MachineLockTaken(kChangeTurnLock));
}

// Another run holds the turn for 5 s: a changing command says so, waits and
// then goes on; with --no-wait it fails at once without asking anything;
// reading commands, and a command that refuses the bundle, never wait.
TEST_F(CtlRules, AChangingCommandWaitsForAnotherRunsTurn) {
  constexpr uint64_t kOtherRunMs = 5000;
  const Text kWaiting = "另一个 vemtra-ctl 正在改动服务，等它结束…\n另一个 vemtra-ctl 已结束，继续。\n";
  struct Case {
    std::vector<Text> args;
    Staged before;  // both services
    uint32_t after;
  };
  const Case cases[] = {
      {{"autostart"}, Staged::Absent, scm::kRunning},
      {{"stop"}, Staged::Running, scm::kStopped},
      {{"remove", "--yes"}, Staged::Running, kAbsent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sim::GbkToUtf8(c.args[0]));
    Fresh();
    Stage(Layout::From8, c.before, c.before);
    const size_t requestsBefore = sim::Requests().size();
    sim::HoldMachineLock(kChangeTurnLock, kOtherRunMs);
    const uint64_t started = sim::Now();

    std::vector<Text> noWait = c.args;
    noWait.push_back("--no-wait");
    CliRun run = Run(noWait);
    EXPECT_EQ(run.code, 1) << Shown(run);
    EXPECT_EQ(run.err, kNothingChanged + "另一个 vemtra-ctl 正在改动服务（用了 --no-wait，不等它结束）\n");
    EXPECT_TRUE(RequestsSince(requestsBefore).empty());
    EXPECT_TRUE(sim::CommandLinesTried().empty());
    EXPECT_EQ(sim::Now(), started);

    run = Run(c.args);
    EXPECT_EQ(run.code, 0) << Shown(run);
    EXPECT_TRUE(Has(run.out, kWaiting)) << Shown(run);
    EXPECT_GE(sim::Now(), started + kOtherRunMs);
    EXPECT_EQ(StateOf("Apache2.4"), c.after);
    EXPECT_EQ(StateOf("MySQL"), c.after);
  }

  sim::HoldMachineLock(kChangeTurnLock, sim::kHeldForever);
  const uint64_t started = sim::Now();
  for (const char* reading : {"status", "doctor", "open-admin", "help"}) {
    const CliRun run = Run({reading});
    EXPECT_FALSE(Has(run.out + run.err, "等它结束…")) << reading << "\n" << Shown(run);
  }
  const CliRun refused = Run({"stop", "--root", "C:\\notes.txt"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_FALSE(Has(refused.out + refused.err, "等它结束…")) << Shown(refused);
  EXPECT_EQ(sim::Now(), started);
}

}  // namespace
