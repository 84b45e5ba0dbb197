// Where the window leaves its user without a word, and what the tool now
// says: the four dead ends staged through the window, each named by a
// tooltip read through the driver and left with the console program; the
// console program's round trip; and doctor naming what is wrong.
#include <gtest/gtest.h>

#include <cstdio>

#include "ansi_text.h"
#include "window/controls.h"
#include "fixtures/bundle/server_profiles.h"
#include "console_program.h"
#include "e2e_env.h"
#include "folder_chooser.h"
#include "port_holder.h"
#include "scenario_support.h"
#include "service_probe.h"
#include "test_bundle.h"
#include "tool_window.h"

namespace e2e {
namespace {

using namespace controls;

constexpr DWORD kServiceTimeoutMs = 15000;
constexpr DWORD kChooserTimeoutMs = 10000;
constexpr uint32_t kStopped = 1;
constexpr uint32_t kRunning = 4;

// Programs of an older bundle in another folder, which does not exist.
constexpr char kForeignHttpd[] = "C:\\vemtra-e2e\\old bundle\\Apache\\bin\\httpd.exe";
constexpr char kForeignMysqld[] = "C:\\vemtra-e2e\\old bundle\\mysql\\bin\\mysqld.exe";

// Both services run, and the window shows it.
void ExpectBothRunningInTheWindow(const Tool& tool) {
  WindowReading reading;
  EXPECT_TRUE(WaitUntilWindowIsTruthful(tool.Session(), kTwoTicksMs, reading)) << Describe(reading);
  EXPECT_TRUE(ShowsStates(reading, true, true)) << Describe(reading);
}

// The tool's window with the bundle from 8.0 on, its first tick done.
class DeadEnd : public ::testing::Test {
 protected:
  void StartTool() {
    ASSERT_TRUE(bundle_.Ok());
    tool_.emplace();
    ASSERT_TRUE(tool_->Started());
    ASSERT_EQ(tool_->WaitForFirstTick(), kNoneRunningText);
  }

  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
  std::optional<Tool> tool_;
};

TEST_F(DeadEnd, PortHeldByAnotherProgram) {
  PortHolder holder(bundle::kApacheProfile.port);
  ASSERT_TRUE(holder.Ok());
  StartTool();
  ASSERT_TRUE(ClickControl(*tool_, kAutoStartButton));
  ASSERT_TRUE(WaitForServiceState(kMySql, kRunning, kServiceTimeoutMs));
  ASSERT_TRUE(WaitForServiceState(kApache, kStopped, kServiceTimeoutMs)) << ServiceState(kApache);

  // The dead end: MySQL runs, Apache stopped again, and the boxes and the
  // uninstall button are disabled from the ticks before.
  WindowReading reading;
  ASSERT_TRUE(WaitUntilWindowIsTruthful(tool_->Session(), kTwoTicksMs, reading)) << Describe(reading);
  EXPECT_EQ(reading.status, "服务已安装");
  EXPECT_FALSE(reading.apacheBoxEnabled);
  EXPECT_FALSE(reading.uninstallEnabled);
  const std::string tooltip = TooltipOf(*tool_, kApacheBox);
  EXPECT_TRUE(Holds(tooltip, "[问题] 已停止，退出代码 1066"));
  EXPECT_TRUE(Holds(tooltip, "[问题] 端口80已被其他程序占用（系统没有给出是哪个进程），Apache无法在这个端口启动"));

  // The way out: remove both, free the port, start again.
  ConsoleRun removed = RunCtl({"remove", "--yes"});
  EXPECT_EQ(removed.exitCode, 0u) << Describe(removed);
  EXPECT_FALSE(ServiceExists(kApache));
  EXPECT_FALSE(ServiceExists(kMySql));
  holder.Release();
  ConsoleRun started = RunCtl({"autostart"});
  EXPECT_EQ(started.exitCode, 0u) << Describe(started);
  ExpectBothRunningInTheWindow(*tool_);
  EXPECT_TRUE(tool_->Close());
}

TEST_F(DeadEnd, ServiceRegisteredToAnotherFolder) {
  ASSERT_TRUE(RegisterService(kApache, std::string("\"") + kForeignHttpd + "\" -k runservice"));
  StartTool();
  ASSERT_TRUE(ClickControl(*tool_, kAutoStartButton));
  ASSERT_TRUE(WaitForServiceState(kMySql, kRunning, kServiceTimeoutMs));
  EXPECT_EQ(bundle_.Runs(bundle_.Httpd()).size(), 0u) << "the installer of an existing service is skipped";
  EXPECT_EQ(ServiceState(kApache), kStopped);
  EXPECT_TRUE(Holds(TooltipOf(*tool_, kApacheBox),
                    std::string("[问题] Apache服务（Apache2.4）注册的是别处的程序：") + kForeignHttpd + "，不是本包的 " +
                        bundle_.Httpd()));

  ConsoleRun removed = RunCtl({"remove", "--yes"});
  EXPECT_EQ(removed.exitCode, 0u) << Describe(removed);
  ConsoleRun started = RunCtl({"autostart"});
  EXPECT_EQ(started.exitCode, 0u) << Describe(started);
  EXPECT_EQ(BinaryPathOf(kApache), ExpectedBinaryPath(bundle_.Httpd(), bundle::kApacheProfile.serviceArguments));
  ExpectBothRunningInTheWindow(*tool_);
  EXPECT_TRUE(tool_->Close());
}

TEST_F(DeadEnd, AutoStartRightAfterARemovalThatIsStillStopping) {
  StartTool();
  std::string failure;
  ASSERT_TRUE(AutoStartBothServices(*tool_, failure)) << failure;
  bundle::FaultSwitches slowStop;
  slowStop.stopTakesSeconds = 6;
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Mysqld(), slowStop));
  std::string boxText;
  ASSERT_TRUE(UninstallAnswering(*tool_, uidriver::Answer::Ok, boxText));
  // The next tick finds neither running and offers the auto-start again.
  ASSERT_TRUE(uidriver::WaitUntil([&] { return ReadWindow(tool_->Session()).autoStartEnabled; }, kTwoTicksMs));
  ASSERT_EQ(ServiceState(kMySql), 3u) << "MySQL is still stopping";
  ASSERT_TRUE(ClickControl(*tool_, kAutoStartButton));
  ASSERT_TRUE(tool_->Session().WaitForText(kStatusLine, "服务已安装", kServiceTimeoutMs));
  EXPECT_TRUE(ServiceExists(kMySql));
  EXPECT_TRUE(Holds(TooltipOf(*tool_, kMySqlBox), "[问题] 服务已标记为删除"));

  ASSERT_TRUE(WaitForServiceGone(kMySql, kServiceTimeoutMs));
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Mysqld(), {}));
  ConsoleRun started = RunCtl({"autostart"});
  EXPECT_EQ(started.exitCode, 0u) << Describe(started);
  ExpectBothRunningInTheWindow(*tool_);
  EXPECT_TRUE(tool_->Close());
}

TEST_F(DeadEnd, ChosenRootWithoutABundleKeepsTheEarlierApacheDirectory) {
  const std::string empty = std::string(kScenarioFolder) + "\\empty";
  ASSERT_TRUE(bundle::CreateFolders(empty));
  StartTool();
  ASSERT_TRUE(ClickControl(*tool_, kBrowseRootButton));
  HWND chooser = FindFolderChooser(tool_->ThreadId(), kChooserTimeoutMs);
  ASSERT_NE(chooser, nullptr) << "no folder chooser appeared";
  std::string error;
  ASSERT_TRUE(SelectFolderInChooser(chooser, empty, error)) << error;
  ASSERT_TRUE(AcceptFolderChooser(chooser));
  ASSERT_TRUE(tool_->Session().WaitForText(kRootLabel, empty, kChooserTimeoutMs));
  EXPECT_EQ(tool_->Session().Text(kApacheDirLabel), bundle_.ApacheDir());

  const std::string tooltip = TooltipOf(*tool_, kAutoStartButton);
  EXPECT_TRUE(Holds(tooltip, "[正常] Vemtra目录：" + empty + "（在“浏览”中选择）"));
  EXPECT_TRUE(Holds(tooltip, "[注意] Apache目录不在当前Vemtra目录下，可能是之前的目录留下的：" + bundle_.ApacheDir()));
  ConsoleRun doctor = RunCtl({"doctor", "--root", empty});
  EXPECT_EQ(doctor.exitCode, 1u);
  EXPECT_TRUE(Holds(doctor.out, "[问题] " + empty + " 下既没有Extensions"));
  EXPECT_TRUE(tool_->Close());
}

TEST(Console, AutoStartStatusStopAndRemove) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  const std::string bundleLines = "Vemtra目录  C:\\vemtra_pro（自动找到，第 1 个候选位置）\n"
                                  "布局        8.0后\n"
                                  "Apache目录  " + bundle.ApacheDir() + "\n"
                                  "MySQL目录   " + bundle.MySqlDir() + "\n";

  ConsoleRun status = RunCtl({"status"});
  EXPECT_EQ(status.exitCode, 1u);
  EXPECT_EQ(status.out, bundleLines + "Apache服务  Apache2.4：未安装\nMySQL服务   MySQL：未安装\n"
                                      "phpMyAdmin  http://localhost/phpMyAdmin4.8.5/\n");

  // Servers that take a second to start, as real ones do: made automatic.
  bundle::FaultSwitches slowStart;
  slowStart.startTakesSeconds = 1;
  ASSERT_TRUE(bundle.SetFaults(bundle.Httpd(), slowStart));
  ASSERT_TRUE(bundle.SetFaults(bundle.Mysqld(), slowStart));
  ConsoleRun autostart = RunCtl({"autostart"});
  ASSERT_EQ(autostart.exitCode, 0u) << Describe(autostart);
  const std::string apacheInstall = "\"" + bundle.Httpd() + "\" -k install";
  const std::string mySqlInstall = "\"" + bundle.Mysqld() + "\"  install";
  EXPECT_TRUE(Holds(autostart.out, "正在运行 Apache2.4 的安装程序，等它结束：" + apacheInstall + "\n"));
  EXPECT_TRUE(Holds(autostart.out, "正在运行 MySQL 的安装程序，等它结束：" + mySqlInstall + "\n"));
  EXPECT_TRUE(Holds(autostart.out, "服务已启动\n"));
  for (const auto& [program, commandLine] : {std::pair{bundle.Httpd(), apacheInstall}, {bundle.Mysqld(), mySqlInstall}}) {
    const std::vector<bundle::RunRecord> runs = bundle.Runs(program);
    ASSERT_EQ(runs.size(), 2u) << program;
    EXPECT_EQ(runs[0].parent, "vemtra-ctl.exe");
    EXPECT_EQ(runs[0].commandLine, commandLine);
    EXPECT_EQ(runs[1].parent, "services.exe");
  }
  EXPECT_EQ(StartTypeOf(kApache), std::optional<uint32_t>(2));
  EXPECT_EQ(StartTypeOf(kMySql), std::optional<uint32_t>(2));

  status = RunCtl({"status"});
  EXPECT_EQ(status.exitCode, 0u);
  EXPECT_TRUE(Holds(status.out, "Apache服务  Apache2.4：正运行\nMySQL服务   MySQL：正运行\n"));

  ConsoleRun stop = RunCtl({"stop"});
  EXPECT_EQ(stop.exitCode, 0u) << Describe(stop);
  EXPECT_EQ(ServiceState(kApache), kStopped);
  EXPECT_EQ(ServiceState(kMySql), kStopped);

  ConsoleRun cancelled = RunCtl({"remove"}, "n\r\n");
  EXPECT_EQ(cancelled.exitCode, 1u);
  EXPECT_TRUE(Holds(cancelled.out, "确定准备卸载吗？(y/N) "));
  EXPECT_TRUE(ServiceExists(kMySql));

  ConsoleRun removed = RunCtl({"remove", "--yes"});
  EXPECT_EQ(removed.exitCode, 0u) << Describe(removed);
  EXPECT_TRUE(Holds(removed.out, "服务已卸载\n"));
  EXPECT_FALSE(ServiceExists(kApache));
  EXPECT_FALSE(ServiceExists(kMySql));
}

// As a user runs it, in a console whose code page is not the ANSI one (as
// after "chcp 65001"): what it writes is converted to the console's code
// page, and what is typed back from it. The console shows the same lines as
// a file gets.
TEST(Console, SpeaksTheCodePageOfItsConsole) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  const ConsoleRun piped = RunCtl({"status"});
  ASSERT_TRUE(Holds(piped.out, "Vemtra目录  C:\\vemtra_pro"));
  for (UINT page : {UINT{CP_UTF8}, UINT{936}}) {
    const ConsoleRun shown = RunCtlInConsole({"status"}, page);
    EXPECT_TRUE(shown.finished) << "code page " << page;
    EXPECT_EQ(shown.exitCode, 1u) << "code page " << page;
    EXPECT_EQ(shown.out, piped.out) << "code page " << page << "\n" << uidriver::AnsiToUtf8(shown.out);
  }
  // The typed answer 是 confirms (nothing is installed, so nothing is
  // waited for); the console's echo ends the question's line.
  for (UINT page : {UINT{CP_UTF8}, UINT{936}}) {
    const ConsoleRun confirmed = RunCtlInConsole({"remove"}, page, L"是\r");
    EXPECT_EQ(confirmed.exitCode, 0u) << "code page " << page << "\n" << Describe(confirmed);
    EXPECT_EQ(confirmed.out, "确定准备卸载吗？(y/N) 是\n  Apache2.4：未安装\n  MySQL：未安装\n服务已卸载\n")
        << "code page " << page << "\n" << uidriver::AnsiToUtf8(confirmed.out);
  }
}

// Prints a doctor report into the test's output, so that a run shows what
// a user would read.
void Show(const char* what, const ConsoleRun& run) {
  std::printf("--- vemtra-ctl doctor, %s (exit code %lu):\n%s", what, static_cast<unsigned long>(run.exitCode),
              uidriver::AnsiToUtf8(run.out).c_str());
}

TEST(Doctor, NamesWhatKeepsTheServersFromRunning) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  {
    // Both names taken by an older bundle's services, one path unquoted,
    // and port 80 held by another program.
    ASSERT_TRUE(RegisterService(kApache, std::string("\"") + kForeignHttpd + "\" -k runservice"));
    ASSERT_TRUE(RegisterService(kMySql, std::string(kForeignMysqld) + " MySQL"));
    PortHolder holder(bundle::kApacheProfile.port);
    ASSERT_TRUE(holder.Ok());
    ConsoleRun doctor = RunCtl({"doctor"});
    Show("foreign services, an unquoted path, port 80 held", doctor);
    EXPECT_EQ(doctor.exitCode, 1u);
    EXPECT_TRUE(Holds(doctor.out, std::string("[问题] Apache服务（Apache2.4）注册的是别处的程序：") + kForeignHttpd));
    EXPECT_TRUE(Holds(doctor.out, std::string("[注意] 服务的程序路径含空格却没有加引号：") + kForeignMysqld + " MySQL"));
    EXPECT_TRUE(Holds(doctor.out, "[问题] 端口80已被其他程序占用（系统没有给出是哪个进程）"));
    ConsoleRun json = RunCtl({"doctor", "--json"});
    EXPECT_EQ(json.exitCode, 1u);
    for (const char* code : {"service-foreign-program", "service-unquoted-path", "port-taken"}) {
      EXPECT_TRUE(Holds(json.out, std::string("\"code\": \"") + code + "\"")) << code;
    }
    ASSERT_TRUE(RemoveBundleServices());
  }
  {
    // Apache stops while starting, with its own error code.
    bundle::FaultSwitches startFails;
    startFails.startFails = true;
    ASSERT_TRUE(bundle.SetFaults(bundle.Httpd(), startFails));
    ConsoleRun autostart = RunCtl({"autostart", "--wait", "10"});
    EXPECT_EQ(autostart.exitCode, 1u) << Describe(autostart);
    EXPECT_TRUE(Holds(autostart.out, "[问题] 已停止，退出代码 1066"));
    ConsoleRun doctor = RunCtl({"doctor"});
    Show("Apache stopped after a failed start", doctor);
    EXPECT_EQ(doctor.exitCode, 1u);
    EXPECT_TRUE(Holds(doctor.out, "，Apache自己的错误码 1。"));
    EXPECT_TRUE(Holds(doctor.out, "       退出代码：1066\n"));
  }
  {
    // MySQL removed while it takes its time to stop.
    bundle::FaultSwitches slowStop;
    slowStop.stopTakesSeconds = 8;
    ASSERT_TRUE(bundle.SetFaults(bundle.Mysqld(), slowStop));
    ConsoleRun removed = RunCtl({"remove", "--yes", "--wait", "1"});
    EXPECT_EQ(removed.exitCode, 1u) << Describe(removed);
    ConsoleRun doctor = RunCtl({"doctor"});
    Show("MySQL marked for deletion", doctor);
    EXPECT_TRUE(Holds(doctor.out, "[问题] 服务已标记为删除"));
    EXPECT_TRUE(WaitForServiceGone(kMySql, kServiceTimeoutMs));
  }
}

}  // namespace
}  // namespace e2e
