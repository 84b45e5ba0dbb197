#include "cli/console_wording.h"

namespace {

using namespace console_commands;

// "“vemtra-ctl autostart”"
Text QuotedCall(const char* command, const char* option = nullptr) {
  return ConcatText("“", kProgram, " ", command, option ? " " : "", option ? option : "", "”");
}

FrontWording BuildWording() {
  FrontWording words;
  words.chooseRoot = ConcatText("请用 ", kRoot, " 指定Vemtra的安装位置。");
  words.autoStartName = QuotedCall(kAutoStart);
  words.autoStart = ConcatText("运行", words.autoStartName);
  words.removeThenAutoStart = ConcatText("请先运行", QuotedCall(kRemove, kYes), "卸载它，再", words.autoStart, "。");
  words.removeElsewhereThenAutoStart = words.removeThenAutoStart;
  words.autoStartElsewhere = words.autoStart;
  words.administrator = "请在以管理员身份运行的命令提示符里运行。";
  words.adminPageName = kOpenAdmin;
  return words;
}

}  // namespace

const FrontWording& ConsoleWording() {
  static const FrontWording words = BuildWording();
  return words;
}

FrontState ConsoleFront(ProgramCheck ownCheck) {
  FrontState front(ConsoleWording());
  front.ownCheck = ownCheck;
  front.ownCheckWhen = OwnCheckWhen::ServerStopped;
  return front;
}
