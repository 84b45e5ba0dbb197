#include "diagnosis/advice.h"

Text ChooseRootAdvice(const FrontState& front) {
  return front.front == Front::Window ? "请用“浏览”选择Vemtra的安装位置。" : "请用 --root 指定Vemtra的安装位置。";
}

Text AutoStartAction(const FrontState& front) {
  return front.front == Front::Window ? "点“自启”" : "运行“vemtra-ctl autostart”";
}

Text RemoveThenAutoStartAdvice(const FrontState& front) {
  if (front.front == Front::Console) return "请先运行“vemtra-ctl remove --yes”卸载它，再运行“vemtra-ctl autostart”。";
  if (front.uninstallEnabled) return "请先点“卸载”，再点“自启”。";
  return "“卸载”现在不能点：请在命令行运行“vemtra-ctl remove --yes”卸载它，再点“自启”。";
}

Text StartAgainAction(const FrontState& front, bool apache) {
  if (front.front == Front::Console) return "运行“vemtra-ctl autostart”";
  if (front.autoStartEnabled) return "点“自启”";
  if (apache ? front.apacheBoxEnabled : front.mySqlBoxEnabled) {
    return apache ? "勾选“Apache状态”启动它" : "勾选“MySQL状态”启动它";
  }
  return "在命令行运行“vemtra-ctl autostart”";
}

Text AdministratorAdvice(const FrontState& front) {
  return front.front == Front::Window ? "请右键点击程序，选择“以管理员身份运行”。"
                                      : "请在以管理员身份运行的命令提示符里运行。";
}
