// Advice the user can follow from where they stand: each front (the
// window, the console program) says in its own words what it offers, and
// the advice is made of those words alone. The window names its buttons
// (and only while they can be clicked), the console program its commands
// and options; no finding asks which front shows it.
#pragma once

#include <array>
#include <vector>

#include "diagnosis/server_traits.h"
#include "support/text.h"

// The console program's commands as the advice names them; vemtra-ctl's
// command table takes the same names.
namespace console_commands {
inline constexpr const char* kProgram = "vemtra-ctl";
inline constexpr const char* kAutoStart = "autostart";
inline constexpr const char* kRemove = "remove";
inline constexpr const char* kYes = "--yes";
inline constexpr const char* kOpenAdmin = "open-admin";
inline constexpr const char* kRoot = "--root";
inline constexpr const char* kRepair = "repair";
inline constexpr const char* kUndo = "undo";
}  // namespace console_commands

// What a front calls its ways, in the phrases the advice is made of. Each
// front fills it from what it has: the window from its description's
// captions (window/front_wording.cpp), the console program from its
// commands (cli/console_wording.cpp).
struct FrontWording {
  Text chooseRoot;     // how to say where the bundle is, as a sentence
  Text autoStartName;  // the way that installs and starts both services: "“自启”"
  Text autoStart;      // using it, after "再" or "请": "点“自启”"
  // How to remove the services and install them again, as a sentence:
  // while the front's own removal can be used, and while it cannot.
  Text removeThenAutoStart;
  Text removeElsewhereThenAutoStart;
  // Starting one server by a control of its own (by Server), after "再":
  // "勾选“Apache状态”启动它"; empty where the front has none.
  std::array<Text, kServers.size()> startServer;
  // The auto-start where the front's own cannot be used now.
  Text autoStartElsewhere;
  Text administrator;  // how to get administrator rights, as a sentence
  Text adminPageName;  // the way that opens phpMyAdmin: "“启动phpMyAdmin”"
};

struct Finding;
struct ServerFilesView;
// A check that runs a server's program (Apache's httpd -t), adding its
// findings.
using ProgramCheck = void (*)(const ServerFilesView& view, std::vector<Finding>& findings);

// When a front runs a server's own check of its configuration, which runs
// a program: the console whenever the server does not run; the window,
// which works its tooltips out while the mouse rests, only where a failed
// start has no other explanation.
enum class OwnCheckWhen { ServerStopped, FailureUnexplained };

// Which front shows the findings: its words and which of its ways can be
// used now.
struct FrontState {
  explicit FrontState(const FrontWording& words) : wording(&words) {}

  const FrontWording* wording;
  bool autoStartEnabled = true;
  bool uninstallEnabled = true;
  std::array<bool, kServers.size()> serverControlEnabled = {true, true};
  ProgramCheck ownCheck = nullptr;  // none: no server's own check runs
  OwnCheckWhen ownCheckWhen = OwnCheckWhen::ServerStopped;
};

// "请用“浏览”选择Vemtra的安装位置。" or "请用 --root 指定Vemtra的安装位置。"
Text ChooseRootAdvice(const FrontState& front);

// How to install and start both services: "点“自启”" or "运行“vemtra-ctl autostart”".
Text AutoStartAction(const FrontState& front);

// How to remove the services and install them again, as a sentence: the
// front's own way while it can be used, else the console program's.
Text RemoveThenAutoStartAdvice(const FrontState& front);

// What starts the server again once its cause is gone, after "再": the
// front's auto-start while it can be used, else the server's own control
// while there is one that can, else the console program.
Text StartAgainAction(const FrontState& front, Server server);

// How to get administrator rights in this front, as a sentence.
Text AdministratorAdvice(const FrontState& front);
