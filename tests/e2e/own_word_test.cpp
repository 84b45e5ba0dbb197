// Why a server does not run, in the servers' own word, as a user meets it:
// a server program that ends at once after its start, a root whose name
// the service manager expands, a root too long for a program path, and
// causes staged in the servers' files, each named by vemtra-ctl doctor
// with its evidence (and one of them in the window's tooltip). Wine's
// event log keeps nothing, and doctor says nothing of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "window/controls.h"
#include "fixtures/bundle/fixture_paths.h"
#include "fixtures/bundle/path_text.h"
#include "fixtures/bundle/run_log.h"
#include "fixtures/bundle/server_profiles.h"
#include "fixtures/bundle/text_files.h"
#include "console_program.h"
#include "e2e_env.h"
#include "port_holder.h"
#include "scenario_support.h"
#include "service_probe.h"
#include "test_bundle.h"
#include "tool_window.h"

namespace e2e {
namespace {

using namespace controls;

constexpr DWORD kServiceTimeoutMs = 15000;
constexpr uint32_t kStopped = 1;
constexpr uint32_t kRunning = 4;
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kServiceRequestTimeout = 1053;
// How long autostart waits for both services to run: the starts staged
// here fail at once, and the scenarios wait for the services to settle
// before they look.
constexpr char kAutoStartWaitSeconds[] = "3";
// A root of this length gives the programs under it paths longer than the
// 259 characters Windows starts a program from (each adds 38).
constexpr size_t kLongRootLength = 226;
constexpr uint16_t kOtherApachePort = 8080;

// What follows `marker` in `text`; empty when it is not there.
std::string After(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

// The system's text for an error code, as FormatMessage gives it, without
// its line end.
std::string SystemText(uint32_t code) {
  char* message = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = length && message ? std::string(message, length) : std::string();
  LocalFree(message);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string Expanded(const std::string& path) {
  char expanded[32768] = {};
  const DWORD length = ExpandEnvironmentStringsA(path.c_str(), expanded, sizeof expanded);
  return length > 0 && length <= sizeof expanded ? std::string(expanded) : path;
}

// An ASCII text as a JSON string holds it.
std::string Json(const std::string& text) {
  std::string json;
  for (char c : text) {
    if (c == '\\' || c == '"') json += '\\';
    json += c;
  }
  return json;
}

std::string JsonMember(const std::string& key, const std::string& value) {
  return "\"" + key + "\": \"" + Json(value) + "\"";
}

// Prints a run into the test's output, so that a run shows what a user
// would read.
void Show(const std::string& what, const ConsoleRun& run) {
  std::printf("--- vemtra-ctl %s (exit code %lu):\n%s%s", what.c_str(), static_cast<unsigned long>(run.exitCode),
              uidriver::AnsiToUtf8(run.out).c_str(), uidriver::AnsiToUtf8(run.err).c_str());
}

std::vector<std::string> WithRoot(std::vector<std::string> args, const std::string& root) {
  if (!root.empty()) args.insert(args.end(), {"--root", root});
  return args;
}

ConsoleRun AutoStart(const std::string& root, const std::string& what) {
  const ConsoleRun run = RunCtl(WithRoot({"autostart", "--wait", kAutoStartWaitSeconds}, root));
  Show("autostart, " + what, run);
  return run;
}

// doctor as people read it (printed into the test's output) and as scripts
// read it.
struct DoctorReport {
  ConsoleRun text;
  ConsoleRun json;
};

DoctorReport Doctor(const std::string& root, const std::string& what) {
  DoctorReport report{RunCtl(WithRoot({"doctor"}, root)), RunCtl(WithRoot({"doctor", "--json"}, root))};
  Show("doctor, " + what, report.text);
  return report;
}

// A finding doctor --json must hold: its subject and code, and a piece of
// its JSON line (a member of its evidence, say); empty for any.
struct Expected {
  std::string subject;
  std::string code;
  std::string piece;
};

// The lines of the JSON report's findings with this subject and code (the
// report writes one finding a line).
std::vector<std::string> FindingLines(const std::string& json, const std::string& subject, const std::string& code) {
  std::vector<std::string> lines;
  const std::string start = "{" + JsonMember("subject", subject) + ", ";
  const std::string member = JsonMember("code", code);
  size_t begin = 0;
  while (begin < json.size()) {
    size_t end = json.find('\n', begin);
    if (end == std::string::npos) end = json.size();
    const std::string line = json.substr(begin, end - begin);
    if (line.find(start) != std::string::npos && line.find(member) != std::string::npos) lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

::testing::AssertionResult Names(const ConsoleRun& json, const Expected& expected) {
  const std::vector<std::string> lines = FindingLines(json.out, expected.subject, expected.code);
  for (const std::string& line : lines) {
    if (line.find(expected.piece) != std::string::npos) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no finding " << expected.subject << "/" << expected.code
                                       << (expected.piece.empty() ? "" : " with " + expected.piece) << " in:\n"
                                       << json.out;
}

::testing::AssertionResult HasNoCode(const ConsoleRun& json, const std::string& code) {
  if (json.out.find(JsonMember("code", code)) == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a finding " << code << " in:\n" << json.out;
}

// A problem found, and nothing said of the event log, which keeps nothing
// under Wine.
void ExpectProblemsWithoutEventLog(const DoctorReport& report) {
  EXPECT_EQ(report.text.exitCode, 1u) << Describe(report.text);
  EXPECT_EQ(report.json.exitCode, 1u) << Describe(report.json);
  EXPECT_FALSE(Holds(report.text.out, "共 0 个问题"));
  EXPECT_TRUE(Holds(report.json.out, JsonMember("worst", "problem")));
  for (const char* code : {"event-service-manager", "event-server"}) EXPECT_TRUE(HasNoCode(report.json, code));
}

// Neither bundle service is starting or stopping.
bool ServicesSettled() {
  return uidriver::WaitUntil(
      [] {
        for (const char* name : {kApache, kMySql}) {
          const uint32_t state = ServiceState(name);
          if (state != 0 && state != kStopped && state != kRunning) return false;
        }
        return true;
      },
      kServiceTimeoutMs);
}

// --- A server program that ends at once --------------------------------------

TEST(OwnWord, ServerProgramThatEndsAtOnce) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  bundle::FaultSwitches exitsAtOnce;
  exitsAtOnce.exitsAtOnce = true;
  ASSERT_TRUE(bundle.SetFaults(bundle.Httpd(), exitsAtOnce));

  const ConsoleRun autostart = AutoStart("", "Apache's program ends at once");
  EXPECT_EQ(autostart.exitCode, 1u);
  EXPECT_EQ(ServiceState(kApache), kStopped);
  EXPECT_TRUE(WaitForServiceState(kMySql, kRunning, kServiceTimeoutMs));
  // The list of reasons at the end names the start that was refused.
  const std::string reasons = After(autostart.out, "有服务没有运行，原因：\n");
  EXPECT_TRUE(Holds(reasons, "Apache2.4 现在的状态：已停止\n"));
  EXPECT_TRUE(Holds(reasons, "启动 Apache2.4 的请求没有被接受（错误 " + std::to_string(kServiceRequestTimeout) +
                                 "）：" + SystemText(kServiceRequestTimeout)));
  EXPECT_FALSE(Holds(reasons, "MySQL 现在的状态"));
  const std::vector<std::string> notes = bundle::ReadNotes(bundle::RunLogPathOf(bundle.Httpd()));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "service: exits before it connects to the service manager, as switched");

  // Nothing says why: doctor names the service that should run and did
  // not, and where to look.
  const DoctorReport doctor = Doctor("", "Apache's program ends at once");
  ExpectProblemsWithoutEventLog(doctor);
  EXPECT_TRUE(Names(doctor.json, {"apache", "service-start-failed", ""}));
  EXPECT_TRUE(Holds(doctor.text.out, "[问题] 设为自动启动，却没有在运行，自开机以来也没有运行过"));
  EXPECT_TRUE(Holds(doctor.text.out, "请查看Apache的错误日志 " + bundle.ApacheErrorLog() +
                                         " 和Windows事件查看器（Windows日志 → 应用程序、系统）。"));
}

// --- A root the service manager expands --------------------------------------

TEST(OwnWord, RootWhoseNameTheServiceManagerExpands) {
  CleanSlate slate;
  const std::string root = std::string(kScenarioFolder) + "\\%PATH%x";
  TestBundle bundle(root, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());

  const ConsoleRun autostart = AutoStart(root, "root " + root);
  EXPECT_EQ(autostart.exitCode, 1u);
  for (const char* service : {kApache, kMySql}) {
    EXPECT_EQ(ServiceState(service), kStopped) << service;
    EXPECT_TRUE(Holds(autostart.out, std::string("启动 ") + service + " 的请求没有被接受（错误 " +
                                         std::to_string(kFileNotFound) + "）：" + SystemText(kFileNotFound)));
  }

  const DoctorReport doctor = Doctor(root, "root " + root);
  ExpectProblemsWithoutEventLog(doctor);
  EXPECT_TRUE(Names(doctor.json, {"bundle", "bundle-root-percent", JsonMember("root", root)}));
  EXPECT_TRUE(Names(doctor.json, {"apache", "program-path-expanded", JsonMember("expanded_program", Expanded(bundle.Httpd()))}));
  EXPECT_TRUE(Names(doctor.json, {"mysql", "program-path-expanded", JsonMember("expanded_program", Expanded(bundle.Mysqld()))}));
  EXPECT_TRUE(Holds(doctor.text.out, "服务注册的程序路径 " + bundle.Httpd() + " 里有 %…%"));
}

// --- A root too long for a program path --------------------------------------

// A folder renamed for the time of a scenario, and back afterwards. The
// fixture lays out and removes trees with the ANSI file functions, which
// take no path over MAX_PATH (Wine refuses them as Windows does); a folder
// whose own path stays within it can still be renamed to a name that
// makes the paths inside it longer.
class RenamedFolder {
 public:
  RenamedFolder(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {
    renamed_ = MoveFileA(from_.c_str(), to_.c_str()) != FALSE;
    if (!renamed_) ADD_FAILURE() << "cannot rename " << from_ << " to " << to_ << ": error " << GetLastError();
  }
  ~RenamedFolder() {
    if (renamed_ && !MoveFileA(to_.c_str(), from_.c_str())) ADD_FAILURE() << "cannot rename " << to_ << " back";
  }
  RenamedFolder(const RenamedFolder&) = delete;
  RenamedFolder& operator=(const RenamedFolder&) = delete;
  bool Ok() const { return renamed_; }

 private:
  std::string from_;
  std::string to_;
  bool renamed_ = false;
};

// The bundle's own files name its folders: written for `root` instead.
void WriteFilesFor(const TestBundle& bundle, const std::string& root) {
  const std::string from = bundle::WithForwardSlashes(bundle.Root());
  const std::string to = bundle::WithForwardSlashes(root);
  for (const std::string& file : {bundle.HttpdConf(), bundle.MyIni()}) {
    std::string text = bundle::ReadTextFile(file).value_or("");
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    bundle.WriteText(file, text);
  }
}

TEST(OwnWord, RootTooLongForTheProgramPaths) {
  CleanSlate slate;
  const std::string parent = std::string(kScenarioFolder) + "\\" + std::string(100, 'x');
  const std::string root = parent + "\\" + std::string(kLongRootLength - parent.size() - 1, 'y');
  ASSERT_EQ(root.size(), kLongRootLength);
  // Laid out under a short name with its files written for the long one,
  // then renamed to it.
  TestBundle laidOut(parent + "\\y", {bundle::Generation::From8});
  ASSERT_TRUE(laidOut.Ok());
  WriteFilesFor(laidOut, root);
  RenamedFolder renamed(laidOut.Root(), root);
  ASSERT_TRUE(renamed.Ok());
  const std::string httpd = bundle::HttpdPathIn(bundle::ApacheDirOf(root, bundle::Generation::From8));
  const std::string mysqld = bundle::MysqldPathIn(bundle::MySqlDirOf(root, bundle::Generation::From8));
  // Apache's service, as its installer registered it before the bundle was
  // moved this deep.
  ASSERT_TRUE(RegisterService(kApache, ExpectedBinaryPath(httpd, bundle::kApacheProfile.serviceArguments)));

  const DoctorReport doctor = Doctor(root, "a root of " + std::to_string(root.size()) + " characters");
  ExpectProblemsWithoutEventLog(doctor);
  const std::string apacheLength = std::to_string(httpd.size());
  EXPECT_TRUE(Names(doctor.json, {"bundle", "bundle-apache-path-too-long", JsonMember("path_length", apacheLength)}));
  EXPECT_TRUE(Names(doctor.json, {"bundle", "bundle-mysql-path-too-long",
                                  JsonMember("path_length", std::to_string(mysqld.size()))}));
  EXPECT_TRUE(Names(doctor.json, {"apache", "program-path-too-long", JsonMember("path_length", apacheLength)}));
  // Files beyond the limit cannot be read: no finding may say they are missing.
  for (const char* code : {"bundle-apache-installer-missing", "bundle-mysql-installer-missing", "program-missing",
                           "apache-config-missing", "mysql-system-tables-missing"}) {
    EXPECT_TRUE(HasNoCode(doctor.json, code));
  }
  EXPECT_TRUE(Holds(doctor.text.out, "[问题] Apache安装程序的路径有 " + apacheLength + " 个字符，超过了Windows允许的259个"));
}

// --- Causes in the servers' own files, each with its evidence ----------------

// A cause staged in a bundle: the root to give vemtra-ctl (empty: the one
// it finds itself), the findings doctor must name and lines of its text.
struct StagedCause {
  std::string root;
  std::vector<Expected> findings;
  std::vector<std::string> lines;
};

using Stage = StagedCause (*)(const TestBundle& bundle, std::optional<PortHolder>& holder);

StagedCause PortOfListenHeld(const TestBundle& b, std::optional<PortHolder>& holder) {
  EXPECT_TRUE(b.ReplaceLine(b.HttpdConf(), "Listen 80", "Listen " + std::to_string(kOtherApachePort)));
  holder.emplace(kOtherApachePort);
  EXPECT_TRUE(holder->Ok());
  const std::string port = std::to_string(kOtherApachePort);
  return {"",
          {{"apache-ports", "port-taken", JsonMember("port", port)},
           {"apache", "log-port-in-use", "could not bind to address 0.0.0.0:" + port}},
          {"[问题] 端口" + port + "已被其他程序占用（系统没有给出是哪个进程），Apache无法在这个端口启动",
           "[问题] Apache的错误日志说端口" + port + "已被别的程序占用（地址 0.0.0.0）"}};
}

// Laid out at kScenarioFolder\vemtra, then moved.
constexpr char kUnpackedRoot[] = "C:\\vemtra-e2e\\vemtra";
constexpr char kMovedRoot[] = "C:\\vemtra-e2e\\web\\vemtra_pro";

StagedCause BundleMoved(const TestBundle& b, std::optional<PortHolder>&) {
  EXPECT_TRUE(bundle::CreateFolders(bundle::ParentOf(kMovedRoot)));
  EXPECT_TRUE(MoveFileA(b.Root().c_str(), kMovedRoot)) << GetLastError();
  return {kMovedRoot,
          {{"apache", "apache-serverroot-missing", JsonMember("old_root", kUnpackedRoot)},
           {"apache", "apache-serverroot-missing", JsonMember("new_root", kMovedRoot)}},
          {"：ServerRoot 是 " + bundle::WithForwardSlashes(b.ApacheDir()) + "，这个目录不存在",
           std::string("Vemtra目录像是解压后挪动过：配置里还是原来的 ") + kUnpackedRoot + "，现在它在 " + kMovedRoot}};
}

StagedCause UnknownDirective(const TestBundle& b, std::optional<PortHolder>&) {
  const std::optional<int> line = b.ReplaceLine(b.HttpdConf(), "Listen 80", "Lisen 80");
  const std::string syntaxError =
      "Syntax error on line " + std::to_string(line.value_or(0)) + " of " + bundle::WithForwardSlashes(b.HttpdConf());
  return {"",
          {{"apache", "apache-check-failed", JsonMember("check_output", "AH00526: " + syntaxError + ":")}},
          {"[问题] Apache自己检查配置（httpd -t）时报错：AH00526: " + syntaxError + ": Invalid command 'Lisen'"}};
}

StagedCause DataFolderMissing(const TestBundle& b, std::optional<PortHolder>&) {
  const std::string dataDir = b.MySqlDataDir();
  EXPECT_TRUE(bundle::RemoveTree(dataDir));
  return {"",
          {{"mysql", "mysql-datadir-missing", JsonMember("path", dataDir)},
           {"mysql", "log-datadir-missing", Json("mysqld: Can't change dir to '" + dataDir + "\\'")}},
          {"datadir 是 " + bundle::WithForwardSlashes(dataDir) + "，这个目录不存在。MySQL启动不了。",
           "[问题] MySQL的错误日志说找不到数据目录 " + dataDir + "\\："}};
}

StagedCause DllMissing(const TestBundle& b, std::optional<PortHolder>&) {
  // Installed while the DLL was there; then it went.
  const ConsoleRun install = RunConsoleProgram(b.Httpd(), {"-k", "install"});
  EXPECT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
  EXPECT_TRUE(DeleteFileA(b.HttpdDll().c_str()));
  return {"",
          {{"apache", "program-dll-missing", JsonMember("missing_dll", bundle::kDependencyDll)},
           {"apache", "service-start-failed", ""}},
          {std::string("[问题] httpd.exe 需要的 ") + bundle::kDependencyDll + " 在这台电脑上找不到"}};
}

struct CauseCase {
  const char* name;
  const char* root;  // where the bundle is laid out
  bool httpdNeedsDll;
  Stage stage;
  // Apache reports its refusal to the event log, which keeps nothing.
  bool apacheReportsToTheEventLog;
};

const CauseCase kCauses[] = {
    {"PortOfListenHeld", kRootFrom8, false, PortOfListenHeld, false},
    {"BundleMoved", kUnpackedRoot, false, BundleMoved, true},
    {"UnknownDirective", kRootFrom8, false, UnknownDirective, true},
    {"DataFolderMissing", kRootFrom8, false, DataFolderMissing, false},
    {"DllMissing", kRootFrom8, true, DllMissing, false},
};

std::string CauseName(const ::testing::TestParamInfo<CauseCase>& info) { return info.param.name; }
void PrintTo(const CauseCase& c, std::ostream* out) { *out << c.name; }

// How many records the Application log holds (none under Wine, whatever
// is reported); nothing when it cannot be read.
std::optional<DWORD> ApplicationLogRecords() {
  HANDLE log = OpenEventLogA(nullptr, "Application");
  if (!log) return std::nullopt;
  DWORD records = 0;
  const bool counted = GetNumberOfEventLogRecords(log, &records) != FALSE;
  CloseEventLog(log);
  return counted ? std::optional<DWORD>(records) : std::nullopt;
}

class OwnWordCause : public ::testing::TestWithParam<CauseCase> {
 protected:
  CleanSlate slate_;
  std::optional<TestBundle> bundle_;
  std::optional<PortHolder> holder_;
};

TEST_P(OwnWordCause, NamedWithItsEvidence) {
  const CauseCase& c = GetParam();
  bundle::BundleContents contents;
  contents.httpdNeedsDll = c.httpdNeedsDll;
  bundle_.emplace(c.root, contents);
  ASSERT_TRUE(bundle_->Ok());
  const StagedCause cause = c.stage(*bundle_, holder_);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the cause was not staged";

  const ConsoleRun autostart = AutoStart(cause.root, c.name);
  EXPECT_EQ(autostart.exitCode, 1u);
  ASSERT_TRUE(ServicesSettled()) << "Apache state " << ServiceState(kApache) << ", MySQL state " << ServiceState(kMySql);

  const DoctorReport doctor = Doctor(cause.root, c.name);
  ExpectProblemsWithoutEventLog(doctor);
  for (const Expected& expected : cause.findings) EXPECT_TRUE(Names(doctor.json, expected));
  for (const std::string& line : cause.lines) EXPECT_TRUE(Holds(doctor.text.out, line));
  if (c.apacheReportsToTheEventLog) {
    // Apache handed its refusal to the event log, which kept nothing: the
    // cause above came from the other sources.
    const std::vector<std::string> notes = bundle::ReadNotes(bundle::RunLogPathOf(
        bundle::HttpdPathIn(bundle::ApacheDirOf(cause.root.empty() ? bundle_->Root() : cause.root, bundle_->Generation()))));
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().rfind("service: Apache refuses to start: ", 0), 0u) << notes.back();
    EXPECT_EQ(notes.back().find("(not in the event log)"), std::string::npos) << notes.back();
    EXPECT_EQ(ApplicationLogRecords(), std::optional<DWORD>(0));
  }
}

INSTANTIATE_TEST_SUITE_P(Staged, OwnWordCause, ::testing::ValuesIn(kCauses), CauseName);

// --- The window's tooltip ----------------------------------------------------

// A way the window's advice names, and whether the window offers it.
struct WindowWay {
  const char* words;
  bool WindowReading::*offered;
};

const WindowWay kWindowWays[] = {
    {"点“自启”", &WindowReading::autoStartEnabled},
    {"点“卸载”", &WindowReading::uninstallEnabled},
    {"勾选“Apache状态”", &WindowReading::apacheBoxEnabled},
    {"勾选“MySQL状态”", &WindowReading::mySqlBoxEnabled},
};

TEST(OwnWord, TooltipNamesTheHeldPortWithAWayTheWindowOffers) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  std::optional<PortHolder> holder;
  const StagedCause cause = PortOfListenHeld(bundle, holder);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the cause was not staged";
  Tool tool;
  ASSERT_TRUE(tool.Started());
  ASSERT_EQ(tool.WaitForFirstTick(), kNoneRunningText);
  ASSERT_TRUE(ClickControl(tool, kAutoStartButton));
  ASSERT_TRUE(WaitForServiceState(kMySql, kRunning, kServiceTimeoutMs));
  ASSERT_TRUE(WaitForServiceState(kApache, kStopped, kServiceTimeoutMs)) << ServiceState(kApache);
  WindowReading reading;
  ASSERT_TRUE(WaitUntilWindowIsTruthful(tool.Session(), kTwoTicksMs, reading)) << Describe(reading);

  const std::string tooltip = TooltipOf(tool, kApacheBox);
  std::printf("--- the Apache box's tooltip (%s):\n%s\n", Describe(reading).c_str(),
              uidriver::AnsiToUtf8(tooltip).c_str());
  EXPECT_EQ(Describe(ReadWindow(tool.Session())), Describe(reading)) << "the window changed meanwhile";
  for (const std::string& line : cause.lines) EXPECT_TRUE(Holds(tooltip, line));
  EXPECT_TRUE(Holds(tooltip, "could not bind to address 0.0.0.0:" + std::to_string(kOtherApachePort)));
  // Every way the advice names is one the window offers now.
  bool namesAWay = false;
  for (const WindowWay& way : kWindowWays) {
    if (tooltip.find(way.words) == std::string::npos) continue;
    namesAWay = true;
    EXPECT_TRUE(reading.*way.offered) << uidriver::AnsiToUtf8(way.words) << " while the window does not offer it: "
                                      << Describe(reading);
  }
  EXPECT_TRUE(namesAWay || Holds(tooltip, "在命令行运行“vemtra-ctl")) << uidriver::AnsiToUtf8(tooltip);
  EXPECT_TRUE(tool.Close());
}

}  // namespace
}  // namespace e2e
