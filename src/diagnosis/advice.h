// Advice the user can follow from where they stand: the window names its
// buttons (and only while they can be clicked), the console program names
// its commands and options.
#pragma once

#include <vector>

#include "support/text.h"

enum class Front { Window, Console };

struct Finding;
struct ServerFilesView;
// A check that runs a server's program (Apache's httpd -t), adding its
// findings.
using ProgramCheck = void (*)(const ServerFilesView& view, std::vector<Finding>& findings);

// Which front shows the findings and, for the window, which of its
// controls can be clicked now.
struct FrontState {
  Front front = Front::Window;
  bool autoStartEnabled = true;
  bool uninstallEnabled = true;
  bool apacheBoxEnabled = true;
  bool mySqlBoxEnabled = true;
  // Apache's own check of its configuration (httpd -t, the check of
  // diagnosis.h), which runs a program: the console runs it whenever
  // Apache does not run; the window's tooltips, worked out while the mouse
  // rests, only when a failed start has no other explanation.
  ProgramCheck apacheCheck = nullptr;

  static FrontState Console(ProgramCheck apacheCheck = nullptr) {
    FrontState console;
    console.front = Front::Console;
    console.apacheCheck = apacheCheck;
    return console;
  }
};

// "请用“浏览”选择Vemtra的安装位置。" or "请用 --root 指定Vemtra的安装位置。"
Text ChooseRootAdvice(const FrontState& front);

// How to install and start both services: "点“自启”" or "运行 vemtra-ctl autostart".
Text AutoStartAction(const FrontState& front);

// How to remove the services and install them again, as a sentence. The
// window can remove them only while its uninstall button can be clicked;
// otherwise the console program is the way.
Text RemoveThenAutoStartAdvice(const FrontState& front);

// What starts the server again once its cause is gone, after "再": the
// window's auto-start while it can be clicked, else the server's check box
// while that can, else the console program.
Text StartAgainAction(const FrontState& front, bool apache);

// How to get administrator rights in this front, as a sentence.
Text AdministratorAdvice(const FrontState& front);
