// The window's tooltips in the situations where it leaves its user without
// a word: each names the cause, also on a disabled control, and looking
// at them changes nothing in the window.
#include <gtest/gtest.h>

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "fake_servers.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_background.h"
#include "support/files.h"
#include "support/system.h"
#include "svcctl/scm.h"
#include "window_fixture.h"

using namespace controls;

namespace {

using namespace shipped;

// A server that ends with its own error code while it starts, as Apache
// does on a port in use or a configuration it refuses.
sim::ServiceBehaviour EndsWhileStarting() {
  sim::ServiceBehaviour behaviour;
  behaviour.startDelayMs = 300;
  behaviour.exitsWhileStarting = scm::kErrorServiceSpecificError;
  behaviour.serviceSpecificExitCode = 1;
  return behaviour;
}

class WindowTooltips : public MainWindowTest {
 protected:
  void OpenWithBundle(sim::ServiceBehaviour apache = {}, sim::ServiceBehaviour mysql = {}) {
    InstallableServer(kApacheDir, "httpd.exe", "Apache2.4", apache);
    InstallableServer(kMySqlDir, "mysqld.exe", "MySQL", mysql);
    Window().Open();
    Window().RunFor(1000);
  }

  // Hovers the control and checks that the tooltip holds each text, and
  // that hovering changed no control.
  void ExpectTooltip(const char* control, std::initializer_list<const char*> texts) {
    std::vector<ui::ControlState> before = Model().Controls();
    const Text tooltip = Window().Hover(control);
    for (const char* text : texts) {
      EXPECT_NE(tooltip.find(text), Text::npos) << sim::GbkToUtf8(text) << "\nnot in:\n" << sim::GbkToUtf8(tooltip);
    }
    for (size_t i = 0; i < before.size(); ++i) {
      const ui::ControlState& now = Model().Controls()[i];
      EXPECT_EQ(now.caption, before[i].caption);
      EXPECT_EQ(now.checked, before[i].checked);
      EXPECT_EQ(now.disabled, before[i].disabled);
      EXPECT_EQ(now.selected, before[i].selected);
    }
  }
};

TEST_F(WindowTooltips, PortHeldByTheHttpDriverNamedOnTheDisabledApacheBox) {
  const sim::ServiceBehaviour portTaken = EndsWhileStarting();
  sim::AddTcpListener(80, 4);
  OpenWithBundle(portTaken);
  Window().Click(kAutoStartButton);
  Window().RunFor(2000);
  // The dead end: MySQL runs, Apache does not, the boxes and the
  // uninstall button stay disabled from the ticks before.
  EXPECT_EQ(Model().Caption(kStatusLine), "服务已安装");
  EXPECT_EQ(Model().Checked(kMySqlBox), 1);
  EXPECT_TRUE(Model().Disabled(kApacheBox));
  EXPECT_TRUE(Model().Disabled(kUninstallButton));
  ExpectTooltip(kApacheBox, {"Apache服务的检查结果：\n", "[问题] 已停止，退出代码 1066（服务已返回特定的服务错误码），Apache自己的错误码 1。",
                             "[问题] 端口80被系统的HTTP驱动（http.sys，进程ID 4）占用"});
  ExpectTooltip(kMySqlBox, {"[正常] 正在运行"});
}

// The dead end of a port held by a program the system does not name: the
// Apache box tells the cause with Apache's own log line, and a way out
// that exists in the window as it stands (the auto-start button is still
// enabled; the uninstall button is not).
TEST_F(WindowTooltips, APortHeldByAnotherProgramIsNamedWithApachesLogLineAndAWayOut) {
  const sim::ServiceBehaviour portTaken = EndsWhileStarting();
  sim::AddTcpListener(80, 0);
  WriteServerConfigs("C:\\vemtra_pro", kApacheDir, kMySqlDir);
  sim::CreateFile(kApacheDir + "\\logs\\error.log",
                  "(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally "
                  "permitted.  : AH00072: make_sock: could not bind to address 0.0.0.0:80\r\n"
                  "AH00451: no listening sockets available, shutting down\r\n");
  OpenWithBundle(portTaken);
  Window().Click(kAutoStartButton);
  Window().RunFor(2000);
  ASSERT_FALSE(Model().Disabled(kAutoStartButton));
  ASSERT_TRUE(Model().Disabled(kUninstallButton));
  ExpectTooltip(kApacheBox, {"[问题] Apache的错误日志说端口80已被别的程序占用（地址 0.0.0.0），Apache启动不了。"
                             "请关闭占用端口的程序（或在配置里换一个端口），再点“自启”。",
                             "日志行：(OS 10048)Only one usage",
                             "[问题] 端口80已被其他程序占用（系统没有给出是哪个进程），Apache无法在这个端口启动。"
                             "请关闭占用它的程序，然后再点“自启”。"});
  const Text tooltip = Window().Hover(kApacheBox);
  EXPECT_EQ(tooltip.find("“卸载”"), Text::npos) << sim::GbkToUtf8(tooltip);
  // The log explains the stop: the tooltip runs no program to check more.
  EXPECT_EQ(tooltip.find("httpd -t"), Text::npos) << sim::GbkToUtf8(tooltip);
}

// A failed start that neither the log nor the ports explain: the tooltip
// lets Apache check its configuration and shows what it says.
TEST_F(WindowTooltips, AFailedStartOnlyApachesOwnCheckExplainsIsNamedWithItsWords) {
  const sim::ServiceBehaviour badConfig = EndsWhileStarting();
  WriteServerConfigs("C:\\vemtra_pro", kApacheDir, kMySqlDir);
  OpenWithBundle(badConfig);
  const Text syntaxError = "AH00526: Syntax error on line 16 of C:/vemtra_pro/Extensions/Apache2.4.39/conf/httpd.conf:";
  sim::SetProgramOutput(kApacheDir + "\\bin\\httpd.exe", 1, syntaxError + "\r\nInvalid command 'Lisen'\r\n");
  ExpectTooltip(kApacheBox, {"还没有安装；"});  // not registered yet: nothing is run
  EXPECT_EQ(Window().Hover(kApacheBox).find("httpd -t"), Text::npos);
  Window().Click(kAutoStartButton);
  Window().RunFor(2000);
  const Text checkSays = "[问题] Apache自己检查配置（httpd -t）时报错：" + syntaxError;
  ExpectTooltip(kApacheBox, {"[问题] 已停止，退出代码 1066", checkSays.c_str()});
}

TEST_F(WindowTooltips, AServiceRegisteredToAnotherFolderIsNamedWithItsProgram) {
  const Text foreign = "D:\\old vemtra\\Apache\\bin\\httpd.exe";
  ASSERT_TRUE(ServiceController().Create("Apache2.4", "Apache2.4", "\"" + foreign + "\" -k runservice"));
  OpenWithBundle();
  Window().Click(kAutoStartButton);
  Window().RunFor(1000);
  EXPECT_TRUE(sim::FindService("Apache2.4"));
  EXPECT_EQ(sim::FindService("Apache2.4")->binaryPath, "\"" + foreign + "\" -k runservice");
  ExpectTooltip(kApacheBox, {"[问题] Apache服务（Apache2.4）注册的是别处的程序：D:\\old vemtra\\Apache\\bin\\httpd.exe，"
                             "不是本包的 C:\\vemtra_pro\\Extensions\\Apache2.4.39\\bin\\httpd.exe"});
}

TEST_F(WindowTooltips, AServiceStillMarkedForDeletionAfterRemovalIsNamed) {
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 5000;
  OpenWithBundle({}, slowStop);
  Window().Click(kAutoStartButton);
  Window().RunFor(1000);
  sim::QueueMessageAnswer(kAnswerOk);
  Window().Click(kUninstallButton);
  Window().Click(kAutoStartButton);  // at once: MySQL is still stopping
  EXPECT_TRUE(sim::FindService("MySQL")->markedForDelete);
  ExpectTooltip(kMySqlBox, {"[问题] 服务已标记为删除"});
}

TEST_F(WindowTooltips, ARootWithoutABundleLeavesTheEarlierApacheDirectoryAndSaysSo) {
  OpenWithBundle();
  sim::CreateDirectories("E:\\empty");
  sim::QueueFolderChoice("E:\\empty");
  Window().Click(kBrowseRootButton);
  EXPECT_EQ(State().bundle.apacheDir, kApacheDir);  // kept from the earlier root
  ExpectTooltip(kAutoStartButton, {"[正常] Vemtra目录：E:\\empty（在“浏览”中选择）",
                                   "[注意] Apache目录不在当前Vemtra目录下，可能是之前的目录留下的：C:\\vemtra_pro\\Extensions\\Apache2.4.39"});
}

TEST_F(WindowTooltips, WithoutRightsTheAutoStartButtonSaysHowToGetThem) {
  OpenWithBundle();
  sim::SetRights(sim::Rights::User);
  ExpectTooltip(kAutoStartButton, {"[问题] 没有管理员权限（错误 5）", "以管理员身份运行"});
}

// The diagnosis behind a tooltip runs off the window's thread: the tooltip
// shows its heading at once and the findings once they are worked out, and
// resting on it again meanwhile starts no second diagnosis.
TEST_F(WindowTooltips, TheHeadingShowsAtOnceAndTheFindingsWhenTheyAreReady) {
  OpenWithBundle();
  EXPECT_EQ(Window().HoverAtOnce(kApacheBox), "Apache服务的检查结果：\n正在检查…\n");
  EXPECT_EQ(sim::PendingBackgroundWork(), 1u);
  EXPECT_EQ(Window().HoverAtOnce(kApacheBox), "Apache服务的检查结果：\n正在检查…\n");
  EXPECT_EQ(sim::PendingBackgroundWork(), 1u) << "one diagnosis at a time for a tooltip";
  sim::FinishBackgroundWork();
  const Text shown = Model().TooltipText(kApacheBox);
  EXPECT_EQ(shown.rfind("Apache服务的检查结果：\n[注意] Apache服务（Apache2.4）还没有安装；", 0), 0u) << sim::GbkToUtf8(shown);
  EXPECT_EQ(shown.find("正在检查"), Text::npos);
}

// A finished diagnosis is shown again, and not worked out again, until
// something it read changes: Apache's own check, the slowest part, runs
// once for as long as the configuration and the service stay the same.
TEST_F(WindowTooltips, FindingsAreReusedUntilWhatTheyCameFromChanges) {
  const sim::ServiceBehaviour badConfig = EndsWhileStarting();
  WriteServerConfigs("C:\\vemtra_pro", kApacheDir, kMySqlDir);
  OpenWithBundle(badConfig);
  sim::SetProgramOutput(kHttpd, 1, "AH00526: Syntax error on line 3\r\n");
  Window().Click(kAutoStartButton);
  Window().RunFor(2000);
  const auto checks = [] {
    size_t count = 0;
    for (const sim::StartedProgram& run : sim::ProgramRuns()) count += run.commandLine.find("\" -t ") != Text::npos;
    return count;
  };
  const Text first = Window().Hover(kApacheBox);
  ASSERT_NE(first.find("httpd -t"), Text::npos) << sim::GbkToUtf8(first);
  ASSERT_EQ(checks(), 1u);
  EXPECT_EQ(Window().HoverAtOnce(kApacheBox), first + "正在检查…\n")
      << "the last findings show at once, said to be checked again";
  sim::FinishBackgroundWork();
  EXPECT_EQ(Model().TooltipText(kApacheBox), first);
  EXPECT_EQ(checks(), 1u) << "nothing changed: no second check";

  sim::CreateFile(kApacheDir + "\\conf\\httpd.conf",
                  *ReadFilePart(kApacheDir + "\\conf\\httpd.conf", 0, 1 << 20) + "# changed\r\n");
  Window().Hover(kApacheBox);
  EXPECT_EQ(checks(), 2u) << "the configuration changed: checked again";
  sim::AddTcpListener(8080, 0);
  Window().Hover(kApacheBox);
  EXPECT_EQ(checks(), 2u) << "a port Apache does not serve changes nothing";
  sim::AddTcpListener(80, 0);
  Window().Hover(kApacheBox);
  EXPECT_GE(checks(), 2u);
  EXPECT_NE(Model().TooltipText(kApacheBox).find("端口80"), Text::npos) << "its port's listener is read again";
}

TEST_F(WindowTooltips, OnlyTheBoxesAndTheAutoStartButtonHaveTooltips) {
  OpenWithBundle();
  for (const ui::ControlDescription& control : MainWindowTemplate().controls) {
    const bool expected = Text(control.name) == kApacheBox || Text(control.name) == kMySqlBox ||
                          Text(control.name) == kAutoStartButton;
    EXPECT_EQ(!Window().Hover(control.name).empty(), expected) << sim::GbkToUtf8(control.name);
  }
}

}  // namespace
