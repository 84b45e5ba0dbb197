// vemtra-ctl on the simulated machine: each command's effect on the
// services, what it prints, and its exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include <deque>
#include <vector>

#include "ctl_fixture.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "support/system.h"
#include "svcctl/scm.h"

namespace {

using namespace ctl_test;

TEST_F(BundleCli, BadUsageExitsWith2AndTheUsageLine) {
  struct Case {
    std::vector<Text> args;
    const char* complaint;
    const char* usage;
  };
  const Case cases[] = {
      {{}, "缺少命令", "用法: vemtra-ctl 命令 [选项]"},
      {{"frobnicate"}, "未知命令: frobnicate", "用法: vemtra-ctl 命令 [选项]"},
      {{"status", "--bogus"}, "未知选项: --bogus", "用法: vemtra-ctl status [--root 目录]"},
      {{"status", "extra"}, "多余的参数", "用法: vemtra-ctl status"},
      {{"doctor", "--root"}, "--root 缺少值", "用法: vemtra-ctl doctor"},
      {{"status", "--generation", "9.0"}, "--generation 只能是 8.0前 或 8.0后: 9.0", "用法: vemtra-ctl status"},
      {{"autostart", "--wait", "soon"}, "--wait 需要一个不小于0的整数（秒）: soon", "用法: vemtra-ctl autostart"},
      {{"remove", "--json"}, "未知选项: --json", "用法: vemtra-ctl remove"},
      {{"status", "--no-wait"}, "未知选项: --no-wait", "用法: vemtra-ctl status"},
      {{"--version", "x"}, "多余的参数", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complaint);
    CliRun run = Run(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(Has(run.err, Text("vemtra-ctl: ") + c.complaint + "\n")) << sim::GbkToUtf8(run.err);
    if (c.usage) {
      EXPECT_TRUE(Has(run.err, c.usage)) << sim::GbkToUtf8(run.err);
    }
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(sim::Requests().empty());
}

TEST_F(BundleCli, AutoStartRunsTheInstallersAndWaitsUntilBothRun) {
  sim::ServiceBehaviour slowStart;
  slowStart.startDelayMs = 1500;
  MakeInstallableBundle(slowStart, {});
  CliRun run = Run({"autostart"});
  EXPECT_EQ(run.code, 0) << sim::GbkToUtf8(run.out + run.err);
  ASSERT_EQ(sim::ProgramRuns().size(), 2u);
  EXPECT_EQ(sim::ProgramRuns()[0].commandLine, "\"" + kApacheDir + "\\bin\\httpd.exe\" -k install");
  EXPECT_EQ(sim::ProgramRuns()[1].commandLine, "\"" + kMySqlDir + "\\bin\\mysqld.exe\"  install");
  for (const char* service : {"Apache2.4", "MySQL"}) {
    EXPECT_EQ(StateOf(service), scm::kRunning) << service;
  }
  // Apache was still starting when asked: made automatic; MySQL ran at once.
  EXPECT_EQ(sim::FindService("Apache2.4")->startType, scm::kAutoStart);
  for (const char* line : {"正在运行 Apache2.4 的安装程序，等它结束：\"C:\\vemtra_pro\\Extensions\\Apache2.4.39\\bin\\httpd.exe\" -k install\n",
                           "已请求启动 Apache2.4。\n", "已把 Apache2.4 设为自动启动。\n", "Apache2.4 正在启动。\n",
                           "服务已安装\n", "  Apache2.4：启动期间\n", "  Apache2.4：正运行\n", "服务已启动\n"}) {
    EXPECT_TRUE(Has(run.out, line)) << sim::GbkToUtf8(line) << "\nin:\n" << sim::GbkToUtf8(run.out);
  }
}

TEST_F(BundleCli, AutoStartThatCannotStartAServerSaysWhy) {
  sim::ServiceBehaviour portTaken;
  portTaken.startDelayMs = 300;
  portTaken.exitsWhileStarting = scm::kErrorServiceSpecificError;
  portTaken.serviceSpecificExitCode = 1;
  MakeInstallableBundle(portTaken, {});
  sim::AddTcpListener(80, 4);
  const uint32_t began = GetUptime();
  CliRun run = Run({"autostart", "--wait", "30"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(StateOf("MySQL"), scm::kRunning);
  EXPECT_EQ(StateOf("Apache2.4"), scm::kStopped);
  // Apache ended while starting: the reasons come then, not after the wait.
  EXPECT_LT(GetUptime() - began, 5000u);
  EXPECT_FALSE(Has(run.out, "仍未完成")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "  Apache2.4：已停止\n有服务没有运行，原因：\n")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "[问题] 已停止，退出代码 1066")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "[问题] 端口80被系统的HTTP驱动")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "vemtra-ctl doctor")) << sim::GbkToUtf8(run.out);
}

TEST_F(BundleCli, StatusShowsTheBundleAndBothStates) {
  MakeInstallableBundle();
  CliRun run = Run({"status"});
  EXPECT_EQ(run.code, 1);  // not both running
  EXPECT_EQ(run.out,
            "Vemtra目录  C:\\vemtra_pro（自动找到，第 1 个候选位置）\n"
            "布局        8.0后\n"
            "Apache目录  C:\\vemtra_pro\\Extensions\\Apache2.4.39\n"
            "MySQL目录   C:\\vemtra_pro\\Extensions\\mysql5.7.26\n"
            "Apache服务  Apache2.4：未安装\n"
            "MySQL服务   MySQL：未安装\n"
            "phpMyAdmin  http://localhost/phpMyAdmin4.8.5/\n");
  ASSERT_EQ(Run({"autostart"}).code, 0);
  run = Run({"status"});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(Has(run.out, "Apache服务  Apache2.4：正运行\nMySQL服务   MySQL：正运行\n")) << sim::GbkToUtf8(run.out);
}

TEST_F(BundleCli, OptionsDescribeTheBundleInsteadOfDetection) {
  MakeInstallableBundle();
  InstallableServer("E:\\web\\Extensions\\mysql5.5.29", "mysqld.exe", "MySQL");
  sim::CreateDirectories("E:\\web\\Extensions\\Apache2.4.39");
  CliRun run = Run({"status", "--root", "E:\\web", "--mysql", "5.5.29"});
  EXPECT_TRUE(Has(run.out, "Vemtra目录  E:\\web（命令行指定）\n")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "MySQL目录   E:\\web\\Extensions\\mysql5.5.29\n")) << sim::GbkToUtf8(run.out);
  run = Run({"status", "--generation", "before8"});
  EXPECT_TRUE(Has(run.out, "布局        8.0前\nApache目录  没有找到\n")) << sim::GbkToUtf8(run.out);
}

TEST_F(BundleCli, StopAndRemoveWaitUntilDone) {
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 2000;
  MakeInstallableBundle({}, slowStop);
  ASSERT_EQ(Run({"autostart"}).code, 0);

  CliRun run = Run({"stop"});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(Has(run.out, "已请求停止 Apache2.4。\n已请求停止 MySQL。\n")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "  MySQL：停止期间\n")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "服务已停止\n"));
  EXPECT_EQ(StateOf("MySQL"), scm::kStopped);

  ASSERT_EQ(Run({"autostart"}).code, 0);
  run = Run({"remove", "--yes"});
  EXPECT_EQ(run.code, 0) << sim::GbkToUtf8(run.out + run.err);
  EXPECT_TRUE(Has(run.out, "已请求停止并删除；服务停止后才会被移除：\n")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "服务已卸载\n"));
  EXPECT_FALSE(sim::FindService("Apache2.4"));
  EXPECT_FALSE(sim::FindService("MySQL"));
}

TEST_F(BundleCli, RemoveAsksFirstUnlessToldYes) {
  struct Case {
    std::deque<Text> answer;
    bool removes;
  };
  const Case cases[] = {{{"n"}, false}, {{}, false}, {{""}, false}, {{"y"}, true}, {{"是"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.empty() ? Text("(end of input)") : sim::GbkToUtf8(c.answer.front()));
    sim::ResetServiceManager();
    MakeInstallableBundle();
    ASSERT_EQ(Run({"autostart"}).code, 0);
    CliRun run = Run({"remove"}, c.answer);
    EXPECT_TRUE(Has(run.out, "确定准备卸载吗？(y/N) ")) << sim::GbkToUtf8(run.out);
    EXPECT_EQ(run.code, c.removes ? 0 : 1);
    EXPECT_EQ(sim::FindService("MySQL").has_value(), !c.removes);
    if (!c.removes) {
      EXPECT_TRUE(Has(run.out, "已取消，没有改动任何服务。"));
    }
  }
}

TEST_F(BundleCli, OpenAdminNeedsBothServicesRunning) {
  MakeInstallableBundle();
  CliRun run = Run({"open-admin"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(sim::OpenedUrls().empty());
  ASSERT_EQ(Run({"autostart"}).code, 0);
  run = Run({"open-admin"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "已打开 http://localhost/phpMyAdmin4.8.5/\n");
  EXPECT_EQ(sim::OpenedUrls(), (std::vector<Text>{"http://localhost/phpMyAdmin4.8.5/"}));

  // The system could not open it: said with its error, never "已打开".
  sim::FailOpeningUrls(5);
  run = Run({"open-admin"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vemtra-ctl: 没有打开 http://localhost/phpMyAdmin4.8.5/（错误 5）：拒绝访问。\n");
}

TEST_F(BundleCli, DoctorExitsWith1OnlyForAProblem) {
  MakeInstallableBundle();
  CliRun run = Run({"doctor"});
  EXPECT_EQ(run.code, 0) << sim::GbkToUtf8(run.out);  // warnings only: not yet installed
  EXPECT_TRUE(Has(run.out, "== Apache ==\n[注意] Apache服务（Apache2.4）还没有安装")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "共 0 个问题，2 处需要注意。\n")) << sim::GbkToUtf8(run.out);

  sim::AddTcpListener(3306, 0);
  run = Run({"doctor"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Has(run.out, "[问题] 端口3306已被其他程序占用（系统没有给出是哪个进程）")) << sim::GbkToUtf8(run.out);
  EXPECT_TRUE(Has(run.out, "       进程ID：0\n")) << sim::GbkToUtf8(run.out);
}

TEST_F(BundleCli, DoctorJsonIsAsciiWithEveryFinding) {
  MakeInstallableBundle();
  sim::AddTcpListener(80, 4);
  CliRun run = Run({"doctor", "--json"});
  EXPECT_EQ(run.code, 1);
  for (char c : run.out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_TRUE(Has(run.out, "\"root\": \"C:\\\\vemtra_pro\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"worst\": \"problem\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "{\"subject\": \"apache-ports\", \"severity\": \"problem\", \"code\": \"port-http-driver\"")) << run.out;
  // "8.0后" as the JSON escapes of its UTF-16 code units.
  EXPECT_TRUE(Has(run.out, "\"generation\": \"8.0\\u540e\"")) << run.out;
}

TEST_F(BundleCli, VersionAndHelp) {
  CliRun run = Run({"--version"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.rfind("vemtra-ctl ", 0), 0u);
  run = Run({"help"});
  EXPECT_EQ(run.code, 0);
  for (const char* command : {"status", "autostart", "stop", "remove", "open-admin", "doctor"}) {
    EXPECT_TRUE(Has(run.out, Text("\n  ") + command)) << command;
  }
}

}  // namespace

namespace {

// logs: where each server's error log is (from its configuration) and its
// last lines; a UTF-8 line (MySQL 5.7 writes UTF-8) in the ANSI code page.
TEST_F(BundleCli, LogsShowsTheLogsPlaceAndItsLastLines) {
  MakeInstallableBundle();
  sim::CreateFile(kApacheDir + "\\logs\\error.log", "one\r\ntwo\r\nthree\r\n");
  CliRun run = Run({"logs", "apache", "--lines", "2"});
  EXPECT_EQ(run.code, 0) << sim::GbkToUtf8(run.err);
  EXPECT_EQ(run.out, "Apache的日志：" + kApacheDir + "\\logs\\error.log（17 字节）\n……（最后 2 行）\ntwo\nthree\n");

  sim::CreateFile(kMySqlDir + "\\my.ini", "[mysqld]\r\nlog-error=\"" + ForwardSlashed(kMySqlDir) + "/err.log\"\r\n");
  sim::CreateFile(kMySqlDir + "\\err.log", "[ERROR] \xE6\x95\xB0\xE6\x8D\xAE\r\n");  // "数据" in UTF-8
  run = Run({"logs", "mysql"});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(Has(run.out, "\n[ERROR] 数据\n")) << sim::GbkToUtf8(run.out);

  // A log the server holds open without sharing is there, and said to be in use.
  sim::HoldFileOpen(kMySqlDir + "\\err.log", true);
  run = Run({"logs", "mysql"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vemtra-ctl: MySQL的日志文件 " + kMySqlDir +
                         "\\err.log 在，但读不了：另一个程序打开了它，不让别的程序读（错误 32）\n");
  sim::HoldFileOpen(kMySqlDir + "\\err.log", false);

  std::filesystem::remove(*sim::FindHostPath(kMySqlDir + "\\err.log"));
  run = Run({"logs", "mysql"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vemtra-ctl: 没有找到MySQL的日志文件 " + kMySqlDir + "\\err.log\n");
  EXPECT_EQ(Run({"logs", "php"}).code, 2);
  EXPECT_EQ(Run({"logs", "apache", "--lines", "-1"}).code, 2);
  EXPECT_EQ(Run({"logs"}).code, 2);
}

}  // namespace
