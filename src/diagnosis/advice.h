// Advice the user can follow from where they stand: the window names its
// buttons (and only while they can be clicked), the console program names
// its commands and options.
#pragma once

#include "support/text.h"

enum class Front { Window, Console };

// Which front shows the findings and, for the window, which of its
// controls can be clicked now.
struct FrontState {
  Front front = Front::Window;
  bool autoStartEnabled = true;
  bool uninstallEnabled = true;
  bool apacheBoxEnabled = true;
  bool mySqlBoxEnabled = true;

  static FrontState Console() { return FrontState{Front::Console}; }
};

// "请用“浏览”选择Vemtra的安装位置。" or "请用 --root 指定Vemtra的安装位置。"
Text ChooseRootAdvice(const FrontState& front);

// How to install and start both services: "点“自启”" or "运行 vemtra-ctl autostart".
Text AutoStartAction(const FrontState& front);

// How to remove the services and install them again, as a sentence. The
// window can remove them only while its uninstall button can be clicked;
// otherwise the console program is the way.
Text RemoveThenAutoStartAdvice(const FrontState& front);

// How to get administrator rights in this front, as a sentence.
Text AdministratorAdvice(const FrontState& front);
