#include "window/front_wording.h"

#include <string_view>

#include "diagnosis/diagnosis.h"
#include "window/controls.h"
#include "window/main_window.h"

namespace {

using namespace controls;

const char* CaptionOf(const char* control) {
  for (const ui::ControlDescription& description : MainWindowTemplate().controls) {
    if (std::string_view(description.name) == control) return description.caption;
  }
  return "";
}

// "“自启”": a control named as the window shows it.
Text Quoted(const char* control) { return ConcatText("“", CaptionOf(control), "”"); }

// "vemtra-ctl remove --yes"
Text ConsoleCall(const char* command, const char* option = nullptr) {
  return ConcatText(console_commands::kProgram, " ", command, option ? " " : "", option ? option : "");
}

FrontWording BuildWording() {
  FrontWording words;
  words.chooseRoot = ConcatText("请用", Quoted(kBrowseRootButton), "选择Vemtra的安装位置。");
  words.autoStartName = Quoted(kAutoStartButton);
  words.autoStart = ConcatText("点", words.autoStartName);
  words.removeThenAutoStart = ConcatText("请先点", Quoted(kUninstallButton), "，再", words.autoStart, "。");
  words.removeElsewhereThenAutoStart =
      ConcatText(Quoted(kUninstallButton), "现在不能点：请在命令行运行“",
                 ConsoleCall(console_commands::kRemove, console_commands::kYes), "”卸载它，再", words.autoStart, "。");
  words.startServer[static_cast<size_t>(Server::Apache)] = ConcatText("勾选", Quoted(kApacheBox), "启动它");
  words.startServer[static_cast<size_t>(Server::MySql)] = ConcatText("勾选", Quoted(kMySqlBox), "启动它");
  words.autoStartElsewhere = ConcatText("在命令行运行“", ConsoleCall(console_commands::kAutoStart), "”");
  words.administrator = "请右键点击程序，选择“以管理员身份运行”。";
  words.adminPageName = Quoted(kAdminButton);
  return words;
}

}  // namespace

const FrontWording& MainWindowWording() {
  static const FrontWording words = BuildWording();
  return words;
}

FrontState MainWindowFront(const ui::ControlModel& window) {
  FrontState front(MainWindowWording());
  front.autoStartEnabled = !window.Disabled(kAutoStartButton);
  front.uninstallEnabled = !window.Disabled(kUninstallButton);
  front.serverControlEnabled[static_cast<size_t>(Server::Apache)] = !window.Disabled(kApacheBox);
  front.serverControlEnabled[static_cast<size_t>(Server::MySql)] = !window.Disabled(kMySqlBox);
  front.ownCheck = CheckApacheConfiguration;
  front.ownCheckWhen = OwnCheckWhen::FailureUnexplained;
  return front;
}
