// Repairs as a user meets them in the console, with the real service
// manager and the fake servers: each cause is staged as it arises, the
// auto-start fails on it, `vemtra-ctl repair --json` plans exactly its
// repair, `vemtra-ctl repair --yes` applies it and the servers run, doctor
// no longer names the cause, and `vemtra-ctl undo --yes` brings back the
// staged files byte for byte and the services' settings as staged.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console_program.h"
#include "folder_chooser.h"
#include "scenario_support.h"
#include "tool_window.h"
#include "ui_driver.h"
#include "window/controls.h"
#include "fixtures/bundle/fixture_paths.h"
#include "fixtures/bundle/bundle_tree.h"
#include "fixtures/bundle/path_text.h"
#include "fixtures/bundle/server_profiles.h"
#include "fixtures/bundle/text_files.h"
#include "port_holder.h"
#include "scenario_support.h"
#include "service_probe.h"
#include "test_bundle.h"

namespace e2e {
namespace {

constexpr uint32_t kRunning = 4;
constexpr uint32_t kDemandStart = 3;
constexpr DWORD kServiceTimeoutMs = 15000;

std::vector<std::string> WithRoot(std::vector<std::string> args, const std::string& root) {
  if (!root.empty()) args.insert(args.end(), {"--root", root});
  return args;
}

ConsoleRun Ctl(const std::vector<std::string>& args, const std::string& root, const std::string& what) {
  const ConsoleRun run = RunCtl(WithRoot(args, root));
  std::string call;
  for (const std::string& arg : args) call += " " + arg;
  std::printf("--- vemtra-ctl%s (%s)\n%s\n", call.c_str(), what.c_str(), Describe(run).c_str());
  return run;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What a staged scenario keeps alive while it runs: a program holding a
// port, the bundle's own mysqld started by hand.
struct Holders {
  std::optional<PortHolder> port;
  std::unique_ptr<StartedConsoleProgram> mysqld;
};

struct RepairScenario {
  const char* name;
  const char* layoutRoot;  // where the bundle is laid out
  const char* root;        // the root given to vemtra-ctl (empty: found)
  // Stages the cause; runs before the auto-start when `beforeAutoStart`.
  std::function<void(TestBundle&, Holders&)> stage;
  bool beforeAutoStart;
  bool stopsAServer;  // the auto-start fails on it
  std::vector<std::string> repairs;      // "kind", "server" pairs the plan holds, in JSON
  std::vector<std::string> causesGone;   // finding codes doctor no longer names
};

std::string RepairJson(const char* kind, const char* server) {
  return std::string("\"kind\": \"") + kind + "\", \"server\": \"" + server + "\"";
}

constexpr char kUnpackedRoot[] = "C:\\vemtra-e2e\\vemtra";
constexpr char kMovedRoot[] = "C:\\vemtra-e2e\\web\\vemtra_pro";
constexpr char kRootWithBlank[] = "C:\\vemtra-e2e\\web dir\\vemtra";
constexpr char kOtherFolder[] = "C:\\vemtra-e2e\\old\\Apache2.4.39\\bin\\httpd.exe";

const std::vector<RepairScenario>& Scenarios() {
  static const std::vector<RepairScenario> scenarios = {
      {"MovedBundle", kUnpackedRoot, kMovedRoot,
       [](TestBundle& b, Holders&) { EXPECT_TRUE(b.MoveTo(kMovedRoot, OldTree::Removed)); }, true, true,
       {RepairJson("relocate-bundle", "apache"), RepairJson("relocate-bundle", "mysql")},
       {"apache-serverroot-missing", "mysql-basedir-missing", "mysql-datadir-missing"}},
      {"ApachesPortHeldByAProgram", kRootFrom8, "",
       [](TestBundle&, Holders& h) {
         h.port.emplace(80);
         EXPECT_TRUE(h.port->Ok());
       },
       true, true, {RepairJson("move-apache-port", "apache")}, {"port-taken"}},
      {"ServiceRegisteredToAnotherFolder", kRootFrom8, "",
       [](TestBundle& b, Holders&) {
         EXPECT_TRUE(bundle::CreateFolders(bundle::ParentOf(kOtherFolder)));
         EXPECT_TRUE(CopyFileA(b.Httpd().c_str(), kOtherFolder, FALSE));
         EXPECT_TRUE(b.RegisterServiceTo(bundle::kApacheProfile, kOtherFolder));
       },
       true, true, {RepairJson("reregister", "apache")}, {"service-foreign-program"}},
      {"UnquotedServicePath", kRootWithBlank, kRootWithBlank,
       // The manager finds no shorter program name, so Apache runs: the
       // registration is still unsafe, and repaired.
       [](TestBundle& b, Holders&) { EXPECT_TRUE(b.RegisterServiceUnquoted(bundle::kApacheProfile)); }, true, false,
       {RepairJson("reregister", "apache")}, {"service-unquoted-path"}},
      {"StartTypeManual", kRootFrom8, "",
       [](TestBundle&, Holders&) { EXPECT_TRUE(SetStartType(kApache, kDemandStart)); }, false, false,
       {RepairJson("set-automatic", "apache")}, {"service-not-automatic"}},
      {"UnknownMySqlOption", kRootFrom8, "",
       [](TestBundle& b, Holders&) { EXPECT_TRUE(b.AddMySqlOption("query_cache_sizee=0")); }, true, true,
       {RepairJson("comment-out-option", "mysql")}, {"log-unknown-option"}},
      {"MyIniSavedAsUtf8WithAMark", kRootFrom8, "",
       [](TestBundle& b, Holders&) { EXPECT_TRUE(b.SaveAsUtf8WithBom(b.MyIni())); }, true, true,
       {RepairJson("reencode-option-file", "mysql")}, {"mysql-option-error"}},
      {"OwnMysqldOutsideTheService", kRootFrom8, "",
       [](TestBundle& b, Holders& h) {
         h.mysqld = b.StartOwnMysqld();
         EXPECT_TRUE(h.mysqld);
       },
       true, true, {RepairJson("end-process", "mysql")}, {"port-taken"}},
  };
  return scenarios;
}

std::string ScenarioName(const ::testing::TestParamInfo<RepairScenario>& info) { return info.param.name; }
void PrintTo(const RepairScenario& s, std::ostream* out) { *out << s.name; }

// The bytes of the servers' configuration files and the services'
// settings: what undo must give back.
struct Staged {
  std::map<std::string, std::string> files;
  std::map<std::string, std::pair<std::optional<std::string>, std::optional<uint32_t>>> services;
  friend bool operator==(const Staged&, const Staged&) = default;
};

Staged ReadStaged(const TestBundle& b) {
  Staged staged;
  for (const std::string& path : {b.HttpdConf(), b.MyIni()}) {
    staged.files[path] = bundle::ReadTextFile(path).value_or("(unreadable)");
  }
  for (const char* service : {kApache, kMySql}) staged.services[service] = {BinaryPathOf(service), StartTypeOf(service)};
  return staged;
}

class ConfirmedRepair : public ::testing::TestWithParam<RepairScenario> {
 protected:
  CleanSlate slate_;
  std::optional<TestBundle> bundle_;
  Holders holders_;
};

// Lays the bundle out, stages the cause and runs the auto-start on it, as
// a user who then looks for the repair has done.
void StageScenario(const RepairScenario& s, std::optional<TestBundle>& bundle, Holders& holders) {
  bundle.emplace(s.layoutRoot, bundle::BundleContents{bundle::Generation::From8});
  ASSERT_TRUE(bundle->Ok());
  if (s.beforeAutoStart) s.stage(*bundle, holders);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the cause was not staged";
  const ConsoleRun autostart = Ctl({"autostart", "--wait", "5"}, s.root, s.name);
  EXPECT_EQ(autostart.exitCode, s.stopsAServer ? 1u : 0u) << "the staged cause did not act as it does";
  // The servers' own installers register their services to start with
  // Windows (the fixture's leave them on demand).
  for (const char* service : {kApache, kMySql}) {
    if (ServiceExists(service)) {
      EXPECT_TRUE(SetStartType(service, 2));
    }
  }
  if (!s.beforeAutoStart) s.stage(*bundle, holders);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the cause was not staged";
}

TEST_P(ConfirmedRepair, RepairedInOneConfirmedStepAndUndone) {
  const RepairScenario& s = GetParam();
  StageScenario(s, bundle_, holders_);
  if (HasFatalFailure()) return;
  const Staged staged = ReadStaged(*bundle_);

  const ConsoleRun plan = Ctl({"repair", "--json"}, s.root, s.name);
  EXPECT_EQ(plan.exitCode, 1u);
  for (const std::string& repair : s.repairs) EXPECT_TRUE(Holds(plan.out, repair));
  EXPECT_EQ(Count(plan.out, "\"kind\": "), s.repairs.size()) << plan.out;
  EXPECT_EQ(ReadStaged(*bundle_), staged) << "planning changed something";

  const ConsoleRun repaired = Ctl({"repair", "--yes"}, s.root, s.name);
  EXPECT_EQ(repaired.exitCode, 0u);
  EXPECT_TRUE(Holds(repaired.out, "修复完成。"));
  EXPECT_TRUE(WaitForServiceState(kApache, kRunning, kServiceTimeoutMs)) << ServiceState(kApache);
  EXPECT_TRUE(WaitForServiceState(kMySql, kRunning, kServiceTimeoutMs)) << ServiceState(kMySql);
  const ConsoleRun doctor = Ctl({"doctor", "--json"}, s.root, s.name);
  for (const std::string& code : s.causesGone) {
    EXPECT_FALSE(Holds(doctor.out, std::string("\"code\": \"") + code + "\"")) << code;
  }

  for (size_t i = 0; i < s.repairs.size(); ++i) {
    const ConsoleRun undone = Ctl({"undo", "--yes"}, s.root, s.name);
    EXPECT_EQ(undone.exitCode, 0u);
  }
  EXPECT_EQ(Ctl({"undo", "--yes"}, s.root, s.name).exitCode, 1u) << "nothing is left to undo";
  const Staged after = ReadStaged(*bundle_);
  for (const auto& [path, bytes] : staged.files) EXPECT_TRUE(after.files.at(path) == bytes) << path;
  EXPECT_EQ(after.services, staged.services);
}

INSTANTIATE_TEST_SUITE_P(Repair, ConfirmedRepair, ::testing::ValuesIn(Scenarios()), ScenarioName);

// The same through the window, as a user meets it: the moved bundle's
// Apache box is right-clicked, the repair chosen and confirmed, the box is
// ticked once Apache runs; then undo from the same menu.
constexpr DWORD kMenuTimeoutMs = 30000;
constexpr DWORD kRepairTimeoutMs = 90000;

// Right-clicks the control and presses the keys on its menu.
bool ChooseFromMenu(Tool& tool, const char* control, std::initializer_list<WORD> keys) {
  if (!uidriver::RightClick(tool.Session().Control(control))) return false;
  HWND menu = uidriver::FindPopupMenu(kMenuTimeoutMs);
  if (!menu) return false;
  for (WORD key : keys) {
    if (!uidriver::PressOnMenu(menu, key)) return false;
  }
  return true;
}

// Answers the box with this title once its text holds `part`; its text.
std::string AnswerBox(const std::string& title, const std::string& part, DWORD timeoutMs) {
  const std::optional<uidriver::MessageBoxInfo> box = uidriver::FindMessageBox(title, timeoutMs);
  if (!box) return "(no box)";
  std::printf("--- box \"%s\":\n%s\n", title.c_str(), box->text.c_str());
  EXPECT_TRUE(Holds(box->text, part));
  EXPECT_TRUE(uidriver::AnswerMessageBox(box->handle, uidriver::Answer::Ok));
  // Gone before the next box of the same title is looked for.
  EXPECT_TRUE(uidriver::WaitUntil([&] { return !IsWindow(box->handle); }, kMenuTimeoutMs));
  return box->text;
}

// The box of the server a repair brings back.
const char* BoxOf(const std::string& repairJson) {
  return repairJson.find("\"server\": \"apache\"") != std::string::npos ? controls::kApacheBox : controls::kMySqlBox;
}

// The root the window shows, chosen in its folder chooser where it would
// not find it by itself.
void ShowRoot(Tool& tool, const RepairScenario& s, const TestBundle& bundle) {
  constexpr DWORD kChooserTimeoutMs = 30000;
  if (std::string(s.root).empty()) return;
  ASSERT_TRUE(ClickControl(tool, controls::kBrowseRootButton));
  HWND chooser = FindFolderChooser(tool.ThreadId(), kChooserTimeoutMs);
  ASSERT_NE(chooser, nullptr) << "no folder chooser appeared";
  std::string error;
  ASSERT_TRUE(SelectFolderInChooser(chooser, bundle.Root(), error)) << error;
  ASSERT_TRUE(AcceptFolderChooser(chooser));
  ASSERT_TRUE(tool.Session().WaitForText(controls::kRootLabel, bundle.Root(), kChooserTimeoutMs));
}

class RepairInTheWindow : public ConfirmedRepair {};

TEST_P(RepairInTheWindow, RepairedFromTheMenuAndUndone) {
  const RepairScenario& s = GetParam();
  StageScenario(s, bundle_, holders_);
  if (HasFatalFailure()) return;
  const Staged staged = ReadStaged(*bundle_);

  Tool tool;
  ASSERT_TRUE(tool.Started());
  tool.WaitForFirstTick();
  ShowRoot(tool, s, *bundle_);
  if (HasFatalFailure()) return;
  for (const std::string& repair : s.repairs) {
    // The first entry of the server's box is its repair.
    ASSERT_TRUE(ChooseFromMenu(tool, BoxOf(repair), {VK_DOWN, VK_RETURN})) << repair;
    AnswerBox("修复", "改动前会备份", kMenuTimeoutMs);
    AnswerBox("修复", "已修复：", kRepairTimeoutMs);
    EXPECT_TRUE(
        uidriver::WaitUntil([&] { return tool.Session().Describe(BoxOf(repair)).checked == 1; }, 10000))
        << "the box is not ticked: " << repair;
  }
  EXPECT_TRUE(IsRunning(kApache));
  EXPECT_TRUE(IsRunning(kMySql));

  for (size_t i = 0; i < s.repairs.size(); ++i) {
    // Undo is the second entry from the end (copying the findings is the last).
    ASSERT_TRUE(ChooseFromMenu(tool, controls::kApacheBox, {VK_UP, VK_UP, VK_RETURN}));
    AnswerBox("撤销上次修复", "撤销上次的修复", kMenuTimeoutMs);
    AnswerBox("撤销上次修复", "已撤销", kRepairTimeoutMs);
  }
  const Staged after = ReadStaged(*bundle_);
  for (const auto& [path, bytes] : staged.files) EXPECT_TRUE(after.files.at(path) == bytes) << path;
  EXPECT_EQ(after.services, staged.services);
  EXPECT_TRUE(tool.Close());
}

INSTANTIATE_TEST_SUITE_P(Repair, RepairInTheWindow, ::testing::ValuesIn(Scenarios()), ScenarioName);

}  // namespace
}  // namespace e2e
