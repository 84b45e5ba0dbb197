// The bundle fixture's fake servers under Wine and the real service
// manager, without the tool: what they do with the bundle's own files and
// with each fault a scenario stages in them, in the words of the real
// servers, and what the readers of src/servers make of their logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "fixtures/bundle/fixture_paths.h"
#include "fixtures/bundle/path_text.h"
#include "fixtures/bundle/server_profiles.h"
#include "fixtures/bundle/socket_handle.h"
#include "fixtures/bundle/text_files.h"
#include "fixtures/bundle/config_texts.h"
#include "ansi_text.h"
#include "console_program.h"
#include "e2e_env.h"
#include "http_get.h"
#include "port_holder.h"
#include "scenario_support.h"
#include "service_probe.h"
#include "servers/error_log.h"
#include "servers/log_causes.h"
#include "support/machine.h"
#include "test_bundle.h"
#include "ui_driver.h"

// The seam's own names, not the A/W macros of <windows.h>.
#undef OpenService
#undef StartService
#include "svcctl/scm.h"

namespace e2e {
namespace {

constexpr DWORD kServiceTimeoutMs = 15000;
constexpr DWORD kHttpTimeoutMs = 3000;
constexpr uint32_t kServiceSpecificError = 1066;
constexpr uint32_t kServiceRequestTimeout = 1053;
constexpr uint32_t kServiceNeverStarted = 1077;
constexpr DWORD kStatusDllNotFound = 0xC0000135;
constexpr char kRootBefore8[] = "C:\\vemtra";
constexpr char kInvalidCommandTail[] =
    "', perhaps misspelled or defined by a module not included in the server configuration";
constexpr size_t kLastRunLines = 100;

// A service start as the manager reports it: StartService's answer, and
// the status once the service has settled (running or stopped).
struct StartResult {
  bool started = false;
  uint32_t error = 0;  // StartService's error when it failed
  scm::Status status;
  DWORD milliseconds = 0;  // that StartService took
};

StartResult StartAndSettle(const std::string& name) {
  StartResult result;
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect);
  scm::Handle service =
      manager ? scm::OpenService(manager, name, scm::kServiceStart | scm::kServiceQueryStatus) : scm::Handle();
  if (!service) {
    ADD_FAILURE() << "cannot open the service " << name;
    return result;
  }
  const DWORD began = GetTickCount();
  const CallResult started = scm::StartService(service);
  result.started = bool(started);
  result.error = started.Error();
  result.milliseconds = GetTickCount() - began;
  EXPECT_TRUE(uidriver::WaitUntil(
      [&] {
        return scm::QueryStatus(service, result.status) &&
               (result.status.currentState == scm::kRunning || result.status.currentState == scm::kStopped);
      },
      kServiceTimeoutMs))
      << name << " does not settle: state " << result.status.currentState;
  return result;
}

std::string Describe(const StartResult& start) {
  return "StartService " + std::string(start.started ? "succeeded" : "failed with " + std::to_string(start.error)) +
         " in " + std::to_string(start.milliseconds) + " ms; state " + std::to_string(start.status.currentState) +
         ", exit code " + std::to_string(start.status.win32ExitCode) + ", service-specific " +
         std::to_string(start.status.serviceSpecificExitCode);
}

// The server stopped again while starting, with its own error.
void ExpectRefused(const StartResult& start) {
  EXPECT_EQ(start.status.currentState, scm::kStopped) << Describe(start);
  EXPECT_EQ(start.status.win32ExitCode, kServiceSpecificError) << Describe(start);
  EXPECT_EQ(start.status.serviceSpecificExitCode, 1u) << Describe(start);
}

void ExpectRunning(const StartResult& start) {
  EXPECT_TRUE(start.started) << Describe(start);
  EXPECT_EQ(start.status.currentState, scm::kRunning) << Describe(start);
}

void StopService(const std::string& name) {
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect);
  scm::Handle service = scm::OpenService(manager, name, scm::kServiceStop | scm::kServiceQueryStatus);
  scm::Status status;
  ASSERT_TRUE(scm::ControlService(service, scm::kControlStop, status)) << name;
  ASSERT_TRUE(WaitForServiceState(name, scm::kStopped, kServiceTimeoutMs)) << name;
}

// Runs a fake server's installer, as the tool does.
void Install(const std::string& program, const std::vector<std::string>& arguments) {
  const ConsoleRun run = RunConsoleProgram(program, arguments);
  ASSERT_TRUE(run.finished && run.exitCode == 0) << program << ": " << Describe(run);
}

void InstallApache(const TestBundle& bundle) { Install(bundle.Httpd(), {"-k", "install"}); }
void InstallMySql(const TestBundle& bundle) { Install(bundle.Mysqld(), {"install"}); }

// What "httpd.exe ARGS" prints and gives.
struct ApacheCheck {
  DWORD exitCode = 0;
  std::vector<std::string> lines;  // of its standard error
};

ApacheCheck CheckApacheConfig(const TestBundle& bundle, const std::vector<std::string>& arguments) {
  const ConsoleRun run = RunConsoleProgram(bundle.Httpd(), arguments);
  EXPECT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.out, "");
  return {run.exitCode, bundle::TextLines(run.err)};
}

bool AcceptsConnections(uint16_t port) {
  bundle::WinsockSession winsock;
  bundle::Socket connection(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connection.IsValid() && connect(connection.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

std::string AdminPage(uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/phpMyAdmin4.8.5/";
}

// A MySQL line's message: what follows "<stamp> 0 " (a line without a
// stamp as it is).
std::string MySqlMessage(const std::string& line) {
  if (!MySqlLineTime(line)) return line;
  const size_t thread = line.find(" 0 ");
  return thread == std::string::npos ? line : line.substr(thread + 3);
}

std::vector<std::string> MySqlMessages(const std::vector<std::string>& lines) {
  std::vector<std::string> messages;
  for (const std::string& line : lines) messages.push_back(MySqlMessage(line));
  return messages;
}

std::string Shown(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + uidriver::AnsiToUtf8(line) + "\n";
  return shown;
}

// --- The bundle as laid out --------------------------------------------------

struct GenerationCase {
  const char* name;
  bundle::Generation generation;
  const char* root;
};

const GenerationCase kGenerations[] = {
    {"From80", bundle::Generation::From8, kRootFrom8},
    {"Before80", bundle::Generation::Before8, kRootBefore8},
};

class FixtureServerDefaults : public ::testing::TestWithParam<GenerationCase> {
 protected:
  CleanSlate slate_;
  TestBundle bundle_{GetParam().root, {GetParam().generation}};
};

TEST_P(FixtureServerDefaults, StartOnTheirPortsAndLogAsTheRealServers) {
  ASSERT_TRUE(bundle_.Ok());
  const ApacheCheck check = CheckApacheConfig(bundle_, {"-t"});
  EXPECT_EQ(check.exitCode, 0u);
  EXPECT_EQ(check.lines, std::vector<std::string>{"Syntax OK"});

  InstallApache(bundle_);
  InstallMySql(bundle_);
  ExpectRunning(StartAndSettle(kApache));
  ExpectRunning(StartAndSettle(kMySql));
  EXPECT_EQ(HttpGet(AdminPage(bundle::kApacheProfile.port), kHttpTimeoutMs).status, 200);
  EXPECT_TRUE(AcceptsConnections(bundle::kMySqlProfile.port));
  StopService(kApache);
  StopService(kMySql);

  // The logs hold one run each, from its beginning to its end, stamped as
  // the real servers stamp them and without an error.
  const std::vector<std::string> apache = bundle_.ApacheErrorLogLines();
  ASSERT_EQ(apache.size(), 5u) << Shown(apache);
  EXPECT_TRUE(kApacheLogDialect.beginsRun(apache.front())) << Shown(apache);
  EXPECT_NE(apache[1].find("AH00354: Child: Starting 64 worker threads."), std::string::npos) << Shown(apache);
  EXPECT_TRUE(kApacheLogDialect.endsRun(apache.back())) << Shown(apache);
  for (const std::string& line : apache) EXPECT_TRUE(ApacheLineTime(line)) << line;
  EXPECT_EQ(LinesOfLastRun(apache, kApacheLogDialect, kLastRunLines), apache);
  EXPECT_TRUE(RecogniseLog(apache, kApacheLogDialect).empty()) << Shown(apache);

  const std::vector<std::string> mySql = bundle_.MySqlErrorLogLines();
  const std::vector<std::string> messages = MySqlMessages(mySql);
  ASSERT_GE(mySql.size(), 5u) << Shown(mySql);
  EXPECT_TRUE(kMySqlLogDialect.beginsRun(mySql.front())) << Shown(mySql);
  EXPECT_EQ(messages.front().rfind("[Note] " + bundle_.Mysqld() + " (mysqld 5.7.26) starting as process ", 0), 0u)
      << Shown(mySql);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "[Note] " + bundle_.Mysqld() + ": ready for connections."),
            messages.end())
      << Shown(mySql);
  EXPECT_EQ(messages[messages.size() - 2], "[Note] " + bundle_.Mysqld() + ": Shutdown complete") << Shown(mySql);
  EXPECT_TRUE(RecogniseLog(mySql, kMySqlLogDialect).empty()) << Shown(mySql);
}

std::string GenerationName(const ::testing::TestParamInfo<GenerationCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Generations, FixtureServerDefaults, ::testing::ValuesIn(kGenerations), GenerationName);

// --- Apache refusing its configuration ---------------------------------------

class FixtureServer : public ::testing::Test {
 protected:
  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
};

// Stages a fault in the Apache files of a bundle; gives the lines Apache
// prints for it.
using ConfigFault = std::vector<std::string> (*)(const TestBundle& bundle);

std::string ConfAsNamed(const TestBundle& bundle) { return bundle::WithForwardSlashes(bundle.HttpdConf()); }

std::string LineNumber(const std::optional<int>& line) { return line ? std::to_string(*line) : "(not staged)"; }

// Errors Apache meets while it reads the files: one line.
std::vector<std::string> ReadingError(const std::optional<int>& line, const std::string& file, const std::string& reason) {
  return {"httpd.exe: Syntax error on line " + LineNumber(line) + " of " + file + ": " + reason};
}

// Errors Apache meets when it processes what it read: two lines.
std::vector<std::string> ProcessingError(const std::optional<int>& line, const std::string& file,
                                         const std::string& reason) {
  return {"AH00526: Syntax error on line " + LineNumber(line) + " of " + file + ":", reason};
}

std::vector<std::string> ServerRootMissing(const TestBundle& b) {
  const auto line = b.ReplaceLine(b.HttpdConf(), "ServerRoot \"${SRVROOT}\"", "ServerRoot \"${SRVROOT}/gone\"");
  return ReadingError(line, ConfAsNamed(b), "ServerRoot must be a valid directory");
}

std::vector<std::string> MisspelledDirective(const TestBundle& b) {
  const auto line = b.ReplaceLine(b.HttpdConf(), "Listen 80", "Lisen 80");
  return ProcessingError(line, ConfAsNamed(b), std::string("Invalid command 'Lisen") + kInvalidCommandTail);
}

std::vector<std::string> MisspelledDirectiveInAnIncludedFile(const TestBundle& b) {
  const std::string extra = b.ApacheDir() + "\\conf\\extra\\httpd-vhosts.conf";
  b.WriteText(extra, "<VirtualHost *:80>\r\n    ServerNmae localhost\r\n</VirtualHost>\r\n");
  return ProcessingError(2, bundle::WithForwardSlashes(extra), std::string("Invalid command 'ServerNmae") + kInvalidCommandTail);
}

std::vector<std::string> IncludedFileMissing(const TestBundle& b) {
  const auto line = b.AppendLine(b.HttpdConf(), "Include conf/extra/httpd-ssl.conf");
  return ReadingError(line, ConfAsNamed(b),
                      "Could not open configuration file " + bundle::WithForwardSlashes(b.ApacheDir()) +
                          "/conf/extra/httpd-ssl.conf: The system cannot find the file specified.  ");
}

std::vector<std::string> SectionNotClosed(const TestBundle& b) {
  const auto line = b.AppendLine(b.HttpdConf(), "<Directory \"C:/vemtra_pro/WWW/private\">");
  return ReadingError(line, ConfAsNamed(b), "<Directory> was not closed.");
}

std::vector<std::string> WildcardIncludeMatchingNothing(const TestBundle& b) {
  // conf\extra is empty: only IncludeOptional lets that pass.
  const auto line = b.ReplaceLine(b.HttpdConf(), "IncludeOptional conf/extra/*.conf", "Include conf/extra/*.conf");
  return ReadingError(line, ConfAsNamed(b),
                      "No matches for the wildcard '*.conf' in '" + bundle::WithForwardSlashes(b.ApacheDir()) +
                          "/conf/extra', failing (use IncludeOptional if required)");
}

std::vector<std::string> SectionClosedWithoutOpening(const TestBundle& b) {
  const auto line = b.AppendLine(b.HttpdConf(), "</Directory>");
  return ReadingError(line, ConfAsNamed(b), "</Directory> without matching <Directory> section");
}

std::vector<std::string> ArgumentMissing(const TestBundle& b) {
  const auto line = b.ReplaceLine(b.HttpdConf(), "ErrorLog \"logs/error.log\"", "ErrorLog");
  return ProcessingError(line, ConfAsNamed(b), "ErrorLog takes one argument, The filename of the error log");
}

std::vector<std::string> ListenInsideADirectorySection(const TestBundle& b) {
  const auto line = b.ReplaceLine(b.HttpdConf(), "    AllowOverride none", "    Listen 8080");
  return ProcessingError(line, ConfAsNamed(b), "Listen not allowed here");
}

std::vector<std::string> InvalidListenPort(const TestBundle& b) {
  const auto line = b.ReplaceLine(b.HttpdConf(), "Listen 80", "Listen 80800");
  return ProcessingError(line, ConfAsNamed(b), "Invalid address or port");
}

std::string DocumentRootLine(const std::string& folder) {
  return "DocumentRoot \"" + bundle::WithForwardSlashes(folder) + "\"";
}

// Real Apache 2.4 stops on the server's DocumentRoot that is no folder.
std::vector<std::string> DocumentRootMissing(const TestBundle& b) {
  const std::string gone = b.Root() + "\\WWW\\gone";
  const auto line = b.ReplaceLine(b.HttpdConf(), DocumentRootLine(b.Root() + "\\WWW"), DocumentRootLine(gone));
  return ProcessingError(line, ConfAsNamed(b),
                         "DocumentRoot '" + bundle::WithForwardSlashes(gone) + "' is not a directory, or is not readable");
}

// Apache loads a module at its LoadModule line and names the file as written.
std::vector<std::string> ModuleMissing(const TestBundle& b) {
  const auto line = b.AppendLine(b.HttpdConf(), "LoadModule rewrite_module modules/mod_rewrite.so");
  return ReadingError(line, ConfAsNamed(b),
                      "Cannot load modules/mod_rewrite.so into server: The specified module could not be found.  ");
}

struct ConfigFaultCase {
  const char* name;
  ConfigFault stage;
};

const ConfigFaultCase kConfigFaults[] = {
    {"ServerRootMissing", ServerRootMissing},
    {"MisspelledDirective", MisspelledDirective},
    {"MisspelledDirectiveInAnIncludedFile", MisspelledDirectiveInAnIncludedFile},
    {"IncludedFileMissing", IncludedFileMissing},
    {"WildcardIncludeMatchingNothing", WildcardIncludeMatchingNothing},
    {"SectionNotClosed", SectionNotClosed},
    {"SectionClosedWithoutOpening", SectionClosedWithoutOpening},
    {"ArgumentMissing", ArgumentMissing},
    {"ListenInsideADirectorySection", ListenInsideADirectorySection},
    {"InvalidListenPort", InvalidListenPort},
    {"DocumentRootMissing", DocumentRootMissing},
    {"ModuleMissing", ModuleMissing},
};

class FixtureServerApacheConfig : public ::testing::TestWithParam<ConfigFaultCase> {
 protected:
  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
};

TEST_P(FixtureServerApacheConfig, RefusedByTheCheckAndTheServiceUntilUndone) {
  ASSERT_TRUE(bundle_.Ok());
  // The configuration as laid out, to put back afterwards.
  const std::string conf = bundle_.ApacheDir() + "\\conf";
  const std::string kept = std::string(kScenarioFolder) + "\\conf-as-laid-out";
  ASSERT_TRUE(bundle::CopyTree(conf, kept));
  const std::vector<std::string> expected = GetParam().stage(bundle_);

  const ApacheCheck check = CheckApacheConfig(bundle_, {"-t"});
  EXPECT_EQ(check.exitCode, 1u);
  EXPECT_EQ(check.lines, expected) << Shown(check.lines);
  // The same with the server root and the file given, as a script gives them.
  const ApacheCheck given =
      CheckApacheConfig(bundle_, {"-t", "-d", bundle::WithForwardSlashes(bundle_.ApacheDir()), "-f", "conf/httpd.conf"});
  EXPECT_EQ(given.exitCode, 1u);
  EXPECT_EQ(given.lines, expected) << Shown(given.lines);

  InstallApache(bundle_);
  ExpectRefused(StartAndSettle(kApache));
  // Before its log is open: nothing in it.
  EXPECT_FALSE(bundle::ReadTextFile(bundle_.ApacheErrorLog()).has_value()) << Shown(bundle_.ApacheErrorLogLines());
  const std::vector<std::string> notes = bundle::ReadNotes(bundle::RunLogPathOf(bundle_.Httpd()));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "service: Apache refuses to start: " + expected.front());

  // Undone by hand: the configuration put back as it was.
  ASSERT_TRUE(bundle::RemoveTree(conf));
  ASSERT_TRUE(bundle::CopyTree(kept, conf));
  EXPECT_EQ(CheckApacheConfig(bundle_, {"-t"}).lines, std::vector<std::string>{"Syntax OK"});
  ExpectRunning(StartAndSettle(kApache));
}

std::string ConfigFaultName(const ::testing::TestParamInfo<ConfigFaultCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Staged, FixtureServerApacheConfig, ::testing::ValuesIn(kConfigFaults), ConfigFaultName);

// --- Apache's ports -------------------------------------------------------------

TEST_F(FixtureServer, ApacheListensOnEveryPortAndLogsOneItCannotBind) {
  ASSERT_TRUE(bundle_.Ok());
  ASSERT_TRUE(bundle_.AppendLine(bundle_.HttpdConf(), "Listen 8080"));
  InstallApache(bundle_);
  ExpectRunning(StartAndSettle(kApache));
  EXPECT_EQ(HttpGet(AdminPage(80), kHttpTimeoutMs).status, 200);
  EXPECT_EQ(HttpGet(AdminPage(8080), kHttpTimeoutMs).status, 200);
  StopService(kApache);

  PortHolder holder(8080);
  ASSERT_TRUE(holder.Ok());
  ExpectRefused(StartAndSettle(kApache));
  const std::vector<std::string> log = bundle_.ApacheErrorLogLines();
  const std::vector<std::string> expectedTail = {
      "(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally permitted.  : "
      "AH00072: make_sock: could not bind to address 0.0.0.0:8080",
      "AH00451: no listening sockets available, shutting down",
      "AH00015: Unable to open logs",
  };
  ASSERT_GE(log.size(), expectedTail.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - expectedTail.size(), log.end()), expectedTail) << Shown(log);
  const std::vector<Text> lastRun = LinesOfLastRun(log, kApacheLogDialect, kLastRunLines);
  EXPECT_EQ(lastRun, expectedTail) << Shown(log);
  const std::vector<LogFinding> findings = RecogniseLog(lastRun, kApacheLogDialect);
  ASSERT_FALSE(findings.empty()) << Shown(lastRun);
  EXPECT_EQ(findings[0].cause, LogCause::PortInUse);
  EXPECT_EQ(findings[0].port, 8080);
  EXPECT_EQ(findings[0].address, "0.0.0.0");
  EXPECT_EQ(findings[0].osError, 10048);

  // Port 80, bound before 8080 failed, was let go again.
  holder.Release();
  ExpectRunning(StartAndSettle(kApache));
}

// A module's file that Windows' loader loads (the fixture's DLL) counts as
// the module; a folder made for a DocumentRoot is one.
TEST_F(FixtureServer, ApacheStartsOnceTheModuleAndTheDocumentRootAreThere) {
  ASSERT_TRUE(bundle_.Ok());
  ASSERT_TRUE(ModuleMissing(bundle_).size() == 1);
  const std::string gone = bundle_.Root() + "\\WWW\\gone";
  ASSERT_TRUE(bundle_.ReplaceLine(bundle_.HttpdConf(), DocumentRootLine(bundle_.Root() + "\\WWW"), DocumentRootLine(gone)));
  InstallApache(bundle_);
  ExpectRefused(StartAndSettle(kApache));

  const std::string module = bundle_.ApacheDir() + "\\modules\\mod_rewrite.so";
  ASSERT_TRUE(bundle::CreateFolders(bundle::ParentOf(module)));
  const std::string dll = Env().bundleProgramDir + "\\" + bundle::kHttpdWithDllFolder + "\\" + bundle::kDependencyDll;
  ASSERT_TRUE(CopyFileA(dll.c_str(), module.c_str(), FALSE)) << dll;
  // Now the DocumentRoot stops it, when Apache processes what it read.
  const ApacheCheck check = CheckApacheConfig(bundle_, {"-t"});
  ASSERT_EQ(check.lines.size(), 2u) << Shown(check.lines);
  EXPECT_EQ(check.lines[1], "DocumentRoot '" + bundle::WithForwardSlashes(gone) + "' is not a directory, or is not readable");

  ASSERT_TRUE(bundle::CreateFolders(gone));
  EXPECT_EQ(CheckApacheConfig(bundle_, {"-t"}).lines, std::vector<std::string>{"Syntax OK"});
  ExpectRunning(StartAndSettle(kApache));
  EXPECT_EQ(HttpGet(AdminPage(80), kHttpTimeoutMs).status, 200);
}

struct ListenCase {
  const char* name;
  const char* listenLine;  // replacing "Listen 80"
  uint16_t port;           // where Apache then listens
  uint16_t notPort;        // where it then does not
};

const ListenCase kListenCases[] = {
    {"AsLaidOut", "Listen 80", 80, 8080},
    {"ChangedTo8080", "Listen 8080", 8080, 80},
};

class FixtureServerApacheListen : public ::testing::TestWithParam<ListenCase> {
 protected:
  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
};

// On the port its Listen names, and when another program holds that port,
// refused with the lines real Apache writes; started once it is free.
TEST_P(FixtureServerApacheListen, ListensWhereItsListenSaysUnlessAnotherProgramHoldsIt) {
  ASSERT_TRUE(bundle_.Ok());
  ASSERT_TRUE(bundle_.ReplaceLine(bundle_.HttpdConf(), "Listen 80", GetParam().listenLine));
  const uint16_t port = GetParam().port;
  InstallApache(bundle_);
  ExpectRunning(StartAndSettle(kApache));
  EXPECT_EQ(HttpGet(AdminPage(port), kHttpTimeoutMs).status, 200);
  EXPECT_FALSE(AcceptsConnections(GetParam().notPort));
  StopService(kApache);

  PortHolder holder(port);
  ASSERT_TRUE(holder.Ok());
  ExpectRefused(StartAndSettle(kApache));
  const std::vector<Text> lastRun = LinesOfLastRun(bundle_.ApacheErrorLogLines(), kApacheLogDialect, kLastRunLines);
  const std::vector<std::string> expected = {
      "(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally permitted.  : "
      "AH00072: make_sock: could not bind to address 0.0.0.0:" + std::to_string(port),
      "AH00451: no listening sockets available, shutting down",
      "AH00015: Unable to open logs",
  };
  EXPECT_EQ(lastRun, expected) << Shown(lastRun);

  holder.Release();
  ExpectRunning(StartAndSettle(kApache));
  EXPECT_EQ(HttpGet(AdminPage(port), kHttpTimeoutMs).status, 200);
}

std::string ListenName(const ::testing::TestParamInfo<ListenCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Ports, FixtureServerApacheListen, ::testing::ValuesIn(kListenCases), ListenName);

// With check-hang, Apache's own check never ends until it is killed.
TEST_F(FixtureServer, ApacheCheckHangsAsSwitchedUntilKilled) {
  ASSERT_TRUE(bundle_.Ok());
  bundle::FaultSwitches switches;
  switches.checkHangs = true;
  ASSERT_TRUE(bundle_.SetFaults(bundle_.Httpd(), switches));
  StartedConsoleProgram check(bundle_.Httpd(), {"-t"});
  ASSERT_TRUE(check.Started());
  constexpr DWORD kLongerThanAnyCheckMs = 3000;
  const ConsoleRun run = check.Finish(kLongerThanAnyCheckMs);
  EXPECT_FALSE(run.finished) << Describe(run);
  const std::vector<std::string> notes = bundle::ReadNotes(bundle::RunLogPathOf(bundle_.Httpd()));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "check: hangs until it is killed, as switched");

  // The service itself is not held up by the switch.
  InstallApache(bundle_);
  ExpectRunning(StartAndSettle(kApache));
}

// --- MySQL's stops ----------------------------------------------------------------

struct MySqlStopCase {
  const char* name;
  LogCause cause;
};

const MySqlStopCase kMySqlStops[] = {
    {"DataFolderMissing", LogCause::DataDirMissing},
    {"PortTaken", LogCause::PortInUse},
    {"SystemTablesMissing", LogCause::SystemTablesMissing},
};

class FixtureServerMySqlStop : public ::testing::TestWithParam<MySqlStopCase> {
 protected:
  // Stages the fault; gives the messages mysqld logs for it before it aborts.
  std::vector<std::string> Stage() {
    const std::string dataDir = bundle_.MySqlDataDir();
    switch (GetParam().cause) {
      case LogCause::DataDirMissing:
        EXPECT_TRUE(bundle::RemoveTree(dataDir));
        return {"mysqld: Can't change dir to '" + dataDir + "\\' (Errcode: 2 - No such file or directory)"};
      case LogCause::PortInUse:
        holder_.emplace(bundle::kMySqlProfile.port);
        EXPECT_TRUE(holder_->Ok());
        return {"[ERROR] Can't start server: Bind on TCP/IP port: No such file or directory",
                "[ERROR] Do you already have another mysqld server running on port: 3306 ?"};
      default:
        EXPECT_TRUE(DeleteFileA((dataDir + "\\mysql\\user.frm").c_str()));
        return {"[ERROR] Fatal error: Can't open and lock privilege tables: Table 'mysql.user' doesn't exist"};
    }
  }

  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
  std::optional<PortHolder> holder_;
};

TEST_P(FixtureServerMySqlStop, LoggedAndTheStartFails) {
  ASSERT_TRUE(bundle_.Ok());
  std::vector<std::string> expected = Stage();
  InstallMySql(bundle_);
  ExpectRefused(StartAndSettle(kMySql));

  const std::vector<std::string> log = bundle_.MySqlErrorLogLines();
  const std::vector<std::string> messages = MySqlMessages(log);
  ASSERT_GE(messages.size(), expected.size() + 2) << Shown(log);
  EXPECT_TRUE(kMySqlLogDialect.beginsRun(log.front())) << Shown(log);
  expected.push_back("[ERROR] Aborting");
  EXPECT_EQ(std::vector<std::string>(messages.begin() + 1, messages.begin() + 1 + expected.size()), expected)
      << Shown(log);
  EXPECT_EQ(messages[messages.size() - 2], "[Note] " + bundle_.Mysqld() + ": Shutdown complete") << Shown(log);

  const std::vector<LogFinding> findings = RecogniseLog(LinesOfLastRun(log, kMySqlLogDialect, kLastRunLines),
                                                        kMySqlLogDialect);
  ASSERT_FALSE(findings.empty()) << Shown(log);
  EXPECT_EQ(findings[0].cause, GetParam().cause) << Shown(log);
  if (GetParam().cause == LogCause::PortInUse) {
    EXPECT_EQ(findings[0].port, bundle::kMySqlProfile.port);
  } else {
    // The port was let go again.
    EXPECT_FALSE(AcceptsConnections(bundle::kMySqlProfile.port));
  }
}

std::string MySqlStopName(const ::testing::TestParamInfo<MySqlStopCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Staged, FixtureServerMySqlStop, ::testing::ValuesIn(kMySqlStops), MySqlStopName);

// --- MySQL's causes, staged and undone ---------------------------------------------

// What a MySQL cause leaves: its bundle, and what stages it beside the
// files (another program, a line to undo).
struct MySqlScene {
  TestBundle& bundle;
  std::unique_ptr<StartedConsoleProgram> ownMysqld;
  std::optional<std::string> originalMyIni;
};

struct MySqlCause {
  const char* name;
  // Stages the cause; gives the messages mysqld logs for it after its first
  // line, before "[ERROR] Aborting".
  std::vector<std::string> (*stage)(MySqlScene& scene);
  // Undoes it by hand.
  void (*undo)(MySqlScene& scene);
  std::optional<LogCause> cause;  // what the log's reader finds, where it names one
};

void KeepMyIni(MySqlScene& scene) { scene.originalMyIni = bundle::ReadTextFile(scene.bundle.MyIni()); }

void PutMyIniBack(MySqlScene& scene) {
  ASSERT_TRUE(scene.originalMyIni.has_value());
  EXPECT_TRUE(scene.bundle.WriteText(scene.bundle.MyIni(), *scene.originalMyIni));
}

std::vector<std::string> InnoDbRefused(const std::vector<std::string>& innoDbMessages) {
  std::vector<std::string> lines;
  for (const std::string& message : innoDbMessages) lines.push_back("[ERROR] " + message);
  for (const char* line : {"[ERROR] InnoDB: Plugin initialization aborted with error Generic error",
                           "[ERROR] Plugin 'InnoDB' init function returned error.",
                           "[ERROR] Plugin 'InnoDB' registration as a STORAGE ENGINE failed.",
                           "[ERROR] Failed to initialize builtin plugins."}) {
    lines.push_back(line);
  }
  return lines;
}

constexpr uint64_t kMb = 1024 * 1024;

std::vector<std::string> Ibdata1Smaller(MySqlScene& scene) {
  scene.bundle.ResizeIbdata1(10 * kMb);
  return InnoDbRefused({"InnoDB: The Auto-extending innodb_system data file '.\\ibdata1' is of a different size 640 "
                        "pages (rounded down to MB) than specified in the .cnf file: initial 768 pages, max 0 (relevant "
                        "if non-zero) pages!"});
}

void Ibdata1Back(MySqlScene& scene) { scene.bundle.ResizeIbdata1(bundle::kIbdata1Bytes); }

std::vector<std::string> DataFilePathLarger(MySqlScene& scene) {
  KeepMyIni(scene);
  scene.bundle.SetInnoDbDataFilePath("ibdata1:20M:autoextend");
  return InnoDbRefused({"InnoDB: The Auto-extending innodb_system data file '.\\ibdata1' is of a different size 768 "
                        "pages (rounded down to MB) than specified in the .cnf file: initial 1280 pages, max 0 "
                        "(relevant if non-zero) pages!"});
}

std::vector<std::string> DataFilePathFixedSmaller(MySqlScene& scene) {
  KeepMyIni(scene);
  scene.bundle.SetInnoDbDataFilePath("ibdata1:10M");
  return InnoDbRefused({"InnoDB: The innodb_system data file '.\\ibdata1' is of a different size 768 pages (rounded "
                        "down to MB) than the 640 pages specified in the .cnf file!"});
}

// This bundle's own mysqld, started outside the service, holds InnoDB's
// files (and the port, which mysqld would come to only later).
std::vector<std::string> OwnMysqldRunning(MySqlScene& scene) {
  scene.ownMysqld = scene.bundle.StartOwnMysqld();
  EXPECT_TRUE(scene.ownMysqld);
  return InnoDbRefused({"InnoDB: The innodb_system data file 'ibdata1' must be writable",
                        "InnoDB: The innodb_system data file 'ibdata1' must be writable"});
}

void OwnMysqldEnded(MySqlScene& scene) { scene.ownMysqld.reset(); }

// An option that 5.7 no longer knows; before it one with loose-, which is
// only a warning.
std::vector<std::string> UnknownOption(MySqlScene& scene) {
  KeepMyIni(scene);
  scene.bundle.AddMySqlOption("loose-vemtra-extra=1");
  scene.bundle.AddMySqlOption("innodb_additional_mem_pool_size=8M");
  return {"[Warning] unknown variable 'loose-vemtra-extra=1'",
          "[ERROR] unknown variable 'innodb_additional_mem_pool_size=8M'"};
}

std::vector<std::string> UnknownOptionWithoutValue(MySqlScene& scene) {
  KeepMyIni(scene);
  scene.bundle.AddMySqlOption("skip-locking");
  return {"[ERROR] unknown option '--skip-locking'"};
}

// A basedir that does not exist holds no error messages: mysqld says so
// at once, and ends once its plugins are up.
std::vector<std::string> BasedirMissing(MySqlScene& scene) {
  KeepMyIni(scene);
  const std::string mySqlDir = bundle::WithForwardSlashes(scene.bundle.MySqlDir());
  scene.bundle.ReplaceLine(scene.bundle.MyIni(), "basedir=\"" + mySqlDir + "\"", "basedir=\"" + mySqlDir + "/gone\"");
  return {"[ERROR] Can't find error-message file '" + scene.bundle.MySqlDir() +
              "\\gone\\share\\errmsg.sys'. Check error-message file location and 'lc-messages-dir' configuration "
              "directive.",
          "[ERROR] Unable to read errmsg.sys file"};
}

const MySqlCause kMySqlCauses[] = {
    {"Ibdata1Smaller", Ibdata1Smaller, Ibdata1Back, LogCause::InnoDbDataFileSize},
    {"DataFilePathLarger", DataFilePathLarger, PutMyIniBack, LogCause::InnoDbDataFileSize},
    {"DataFilePathFixedSmaller", DataFilePathFixedSmaller, PutMyIniBack, LogCause::InnoDbDataFileSize},
    {"OwnMysqldRunning", OwnMysqldRunning, OwnMysqldEnded, std::nullopt},
    {"UnknownOption", UnknownOption, PutMyIniBack, LogCause::UnknownOption},
    {"UnknownOptionWithoutValue", UnknownOptionWithoutValue, PutMyIniBack, LogCause::UnknownOption},
    {"BasedirMissing", BasedirMissing, PutMyIniBack, std::nullopt},
};

class FixtureServerMySqlCause : public ::testing::TestWithParam<MySqlCause> {
 protected:
  CleanSlate slate_;
  TestBundle bundle_{kRootFrom8, {bundle::Generation::From8}};
};

TEST_P(FixtureServerMySqlCause, LoggedAsMySqlLogsItAndStartsOnceUndone) {
  ASSERT_TRUE(bundle_.Ok());
  MySqlScene scene{bundle_, nullptr, std::nullopt};
  std::vector<std::string> expected = GetParam().stage(scene);
  InstallMySql(bundle_);
  ExpectRefused(StartAndSettle(kMySql));

  const std::vector<Text> lastRun = LinesOfLastRun(bundle_.MySqlErrorLogLines(), kMySqlLogDialect, kLastRunLines);
  const std::vector<std::string> messages = MySqlMessages(lastRun);
  ASSERT_GE(messages.size(), expected.size() + 2) << Shown(lastRun);
  EXPECT_TRUE(kMySqlLogDialect.beginsRun(lastRun.front())) << Shown(lastRun);
  expected.push_back("[ERROR] Aborting");
  EXPECT_EQ(std::vector<std::string>(messages.begin() + 1, messages.begin() + 1 + expected.size()), expected)
      << Shown(lastRun);
  if (GetParam().cause) {
    const std::vector<LogFinding> findings = RecogniseLog(lastRun, kMySqlLogDialect);
    ASSERT_FALSE(findings.empty()) << Shown(lastRun);
    EXPECT_EQ(findings[0].cause, *GetParam().cause) << Shown(lastRun);
  }

  GetParam().undo(scene);
  ExpectRunning(StartAndSettle(kMySql));
  EXPECT_TRUE(AcceptsConnections(bundle::kMySqlProfile.port));
}

std::string MySqlCauseName(const ::testing::TestParamInfo<MySqlCause>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Staged, FixtureServerMySqlCause, ::testing::ValuesIn(kMySqlCauses), MySqlCauseName);

// mysqld outside the service, as a user starts it: it reads no service's
// group, logs to its console with --console, and holds its port until it
// is ended.
TEST_F(FixtureServer, OwnMysqldOutsideTheServiceRunsUntilEnded) {
  ASSERT_TRUE(bundle_.Ok());
  std::unique_ptr<StartedConsoleProgram> own = bundle_.StartOwnMysqld();
  ASSERT_TRUE(own);
  EXPECT_TRUE(AcceptsConnections(bundle::kMySqlProfile.port));
  EXPECT_FALSE(bundle::ReadTextFile(bundle_.MySqlErrorLog()).has_value()) << "--console logs to standard error";
  const ConsoleRun killed = own->Finish(0);
  EXPECT_FALSE(killed.finished);
  EXPECT_FALSE(AcceptsConnections(bundle::kMySqlProfile.port));

  // Started again while the service runs: the service holds InnoDB's files.
  InstallMySql(bundle_);
  ExpectRunning(StartAndSettle(kMySql));
  const ConsoleRun second = RunConsoleProgram(bundle_.Mysqld(), {"--console"});
  EXPECT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 1u);
  const std::vector<std::string> messages = MySqlMessages(bundle::TextLines(second.err));
  EXPECT_NE(std::find(messages.begin(), messages.end(), "[ERROR] InnoDB: The innodb_system data file 'ibdata1' must be writable"),
            messages.end())
      << second.err;
}

// my.ini saved by Notepad as UTF-8 in a bundle whose path is Chinese:
// mysqld stops at the byte order mark before its log is open; without the
// mark its paths still read wrong; in the ANSI code page again it runs.
TEST(FixtureServerMySqlEncoding, Utf8WithByteOrderMarkUnderAChinesePath) {
  CleanSlate slate;
  TestBundle bundle(std::string(kScenarioFolder) + "\\新建文件夹\\vemtra_pro", {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  const std::optional<std::string> ansi = bundle::ReadTextFile(bundle.MyIni());
  ASSERT_TRUE(ansi);
  ASSERT_TRUE(bundle.SaveAsUtf8WithBom(bundle.MyIni()));
  const ConsoleRun marked = RunConsoleProgram(bundle.Mysqld(), {"--console"});
  EXPECT_EQ(marked.exitCode, 1u) << Describe(marked);
  EXPECT_EQ(bundle::TextLines(marked.err),
            (std::vector<std::string>{"mysqld: [ERROR] Found option without preceding group in config file " +
                                          bundle.MyIni() + " at line 1!",
                                      "mysqld: [ERROR] Fatal error in defaults handling. Program aborted!"}))
      << Describe(marked);
  InstallMySql(bundle);
  ExpectRefused(StartAndSettle(kMySql));
  EXPECT_FALSE(bundle::ReadTextFile(bundle.MySqlErrorLog()).has_value()) << "stopped before its log was open";

  const std::optional<std::string> utf8 = bundle::ReadTextFile(bundle.MyIni());
  ASSERT_TRUE(utf8 && utf8->size() > 3);
  ASSERT_TRUE(bundle.WriteText(bundle.MyIni(), utf8->substr(3)));
  const ConsoleRun unmarked = RunConsoleProgram(bundle.Mysqld(), {"--console"});
  EXPECT_EQ(unmarked.exitCode, 1u) << Describe(unmarked);
  EXPECT_NE(unmarked.err.find("Can't change dir to '"), std::string::npos) << Describe(unmarked);

  ASSERT_TRUE(bundle.WriteText(bundle.MyIni(), *ansi));
  ExpectRunning(StartAndSettle(kMySql));
}

TEST_F(FixtureServer, MySqlListensWhereItsOptionFilesSay) {
  ASSERT_TRUE(bundle_.Ok());
  ASSERT_TRUE(bundle_.ReplaceLine(bundle_.MyIni(), "port=3306", "port=3307"));
  InstallMySql(bundle_);
  ExpectRunning(StartAndSettle(kMySql));
  EXPECT_TRUE(AcceptsConnections(3307));
  EXPECT_FALSE(AcceptsConnections(3306));
  StopService(kMySql);
  ASSERT_TRUE(RemoveService(kMySql));

  // Registered with --defaults-file, mysqld reads that file alone.
  const std::string other = bundle_.MySqlDir() + "\\other.ini";
  ASSERT_TRUE(bundle_.WriteText(other, "[mysqld]\r\nport=3308\r\n"));
  ASSERT_TRUE(RegisterService(kMySql, "\"" + bundle_.Mysqld() + "\" --defaults-file=\"" + other + "\" MySQL"));
  ExpectRunning(StartAndSettle(kMySql));
  EXPECT_TRUE(AcceptsConnections(3308));
  // Its data folder and error log are then the defaults: <mySqlDir>\data,
  // <computer name>.err there.
  const std::string defaultLog = bundle_.MySqlDataDir() + "\\" + ReadSystemInfo().computerName + ".err";
  const std::vector<std::string> log = bundle_.LogLines(defaultLog);
  EXPECT_NE(std::find(log.begin(), log.end(), "Version: '5.7.26'  socket: ''  port: 3308  MySQL Community Server (GPL)"),
            log.end())
      << defaultLog << "\n" << Shown(log);
}

// --- A bundle moved, services registered elsewhere ----------------------------------

// Moved after its configuration was written: with the old tree gone both
// servers stop on the old paths; written again for the new root, both run.
TEST(FixtureServerMoved, StopsOnTheOldRootUntilTheConfigurationNamesTheNewOne) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  ASSERT_TRUE(bundle.MoveTo(std::string(kScenarioFolder) + "\\moved", OldTree::Removed));
  ASSERT_FALSE(wine_test::FileExists(bundle.OldRoot()));
  InstallApache(bundle);
  InstallMySql(bundle);

  const ApacheCheck check = CheckApacheConfig(bundle, {"-t"});
  ASSERT_EQ(check.lines.size(), 1u) << Shown(check.lines);
  EXPECT_EQ(check.lines[0].rfind("httpd.exe: Syntax error on line ", 0), 0u) << check.lines[0];
  EXPECT_NE(check.lines[0].find(" of " + ConfAsNamed(bundle) + ": ServerRoot must be a valid directory"),
            std::string::npos)
      << check.lines[0];
  ExpectRefused(StartAndSettle(kApache));
  ExpectRefused(StartAndSettle(kMySql));
  const std::vector<std::string> notes = bundle::ReadNotes(bundle::RunLogPathOf(bundle.Mysqld()));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "service: mysqld refuses to start: mysqld: Could not open file '" +
                              bundle::MySqlErrorLogPathIn(bundle::MySqlDirOf(bundle.OldRoot(), bundle::Generation::From8)) +
                              "' for error logging: No such file or directory");

  ASSERT_TRUE(bundle.WriteText(bundle.HttpdConf(), bundle::DefaultHttpdConf(bundle.ApacheDir(), bundle.Root())));
  ASSERT_TRUE(bundle.WriteText(bundle.MyIni(), bundle::DefaultMyIni(bundle.MySqlDir())));
  ExpectRunning(StartAndSettle(kApache));
  ExpectRunning(StartAndSettle(kMySql));
  EXPECT_FALSE(bundle.ApacheErrorLogLines().empty());
  EXPECT_FALSE(bundle.MySqlErrorLogLines().empty());
}

// Copied with the old tree kept: the new tree's servers run, on the old
// tree's folders, and log there.
TEST(FixtureServerMoved, CopiedRunsOnTheOldTreesFolders) {
  CleanSlate slate;
  TestBundle bundle(kRootFrom8, {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  ASSERT_TRUE(bundle.MoveTo(std::string(kScenarioFolder) + "\\copy", OldTree::Kept));
  InstallApache(bundle);
  InstallMySql(bundle);
  ExpectRunning(StartAndSettle(kApache));
  ExpectRunning(StartAndSettle(kMySql));
  EXPECT_TRUE(bundle.ApacheErrorLogLines().empty());
  EXPECT_TRUE(bundle.MySqlErrorLogLines().empty());
  const std::string oldMySqlDir = bundle::MySqlDirOf(bundle.OldRoot(), bundle::Generation::From8);
  EXPECT_FALSE(bundle.LogLines(bundle::ApacheErrorLogPathIn(bundle::ApacheDirOf(bundle.OldRoot(), bundle::Generation::From8)))
                   .empty());
  EXPECT_FALSE(bundle.LogLines(bundle::MySqlErrorLogPathIn(oldMySqlDir)).empty());
}

// The service registered for another folder's program runs that program.
TEST_F(FixtureServer, ServiceRegisteredToAnotherFolderRunsThatFoldersProgram) {
  ASSERT_TRUE(bundle_.Ok());
  TestBundle other(std::string(kScenarioFolder) + "\\other", {bundle::Generation::From8});
  ASSERT_TRUE(other.Ok());
  ASSERT_TRUE(bundle_.RegisterServiceTo(bundle::kApacheProfile, other.Httpd()));
  EXPECT_EQ(BinaryPathOf(kApache), ExpectedBinaryPath(other.Httpd(), bundle::kApacheProfile.serviceArguments));
  ExpectRunning(StartAndSettle(kApache));
  EXPECT_TRUE(bundle_.Runs(bundle_.Httpd()).empty());
  EXPECT_FALSE(other.ApacheErrorLogLines().empty());
  ASSERT_TRUE(RemoveService(kApache));

  ASSERT_TRUE(bundle_.RegisterServiceTo(bundle::kApacheProfile, bundle_.Httpd()));
  ExpectRunning(StartAndSettle(kApache));
  EXPECT_FALSE(bundle_.ApacheErrorLogLines().empty());
}

// Registered without quotes around a path that holds a blank, the service
// manager (Wine's as Windows') tries the path up to each blank in turn: the
// bundle's program runs only while no program has the shorter name
// ("C:\\vemtra-e2e\\web.exe" for "C:\\vemtra-e2e\\web dir\\..."); quoted,
// it runs whatever lies there.
TEST(FixtureServerRegistration, UnquotedPathWithABlankAndTheStartType) {
  CleanSlate slate;
  TestBundle bundle(std::string(kScenarioFolder) + "\\web dir", {bundle::Generation::From8});
  ASSERT_TRUE(bundle.Ok());
  ASSERT_TRUE(bundle.RegisterServiceUnquoted(bundle::kApacheProfile));
  EXPECT_EQ(BinaryPathOf(kApache), bundle.Httpd() + " " + bundle::kApacheProfile.serviceArguments);
  ExpectRunning(StartAndSettle(kApache));
  StopService(kApache);
  const size_t runsBefore = bundle.Runs(bundle.Httpd()).size();

  const std::string shorter = std::string(kScenarioFolder) + "\\web.exe";
  const std::string other = Env().bundleProgramDir + "\\vemtra-hold-port.exe";
  ASSERT_TRUE(CopyFileA(other.c_str(), shorter.c_str(), FALSE)) << other;
  const StartResult shadowed = StartAndSettle(kApache);
  std::printf("--- Apache registered unquoted, %s present: %s\n", shorter.c_str(), Describe(shadowed).c_str());
  EXPECT_EQ(shadowed.status.currentState, scm::kStopped) << Describe(shadowed);
  EXPECT_EQ(bundle.Runs(bundle.Httpd()).size(), runsBefore);
  ASSERT_TRUE(RemoveService(kApache));

  ASSERT_TRUE(bundle.RegisterServiceTo(bundle::kApacheProfile, bundle.Httpd()));
  EXPECT_EQ(StartTypeOf(kApache), 3u);
  ASSERT_TRUE(SetStartType(kApache, 2));
  EXPECT_EQ(StartTypeOf(kApache), 2u);
  ASSERT_TRUE(SetStartType(kApache, 3));
  EXPECT_EQ(StartTypeOf(kApache), 3u);
  ExpectRunning(StartAndSettle(kApache));
}

// --- A program that needs a DLL ----------------------------------------------------

TEST(FixtureServerDll, ApacheWithoutItsDllDoesNotStart) {
  CleanSlate slate;
  bundle::BundleContents contents;
  contents.httpdNeedsDll = true;
  TestBundle bundle(kRootFrom8, contents);
  ASSERT_TRUE(bundle.Ok());
  ASSERT_TRUE(wine_test::FileExists(bundle.HttpdDll()));
  // With its DLL the program runs: its installer registers the service.
  InstallApache(bundle);
  ASSERT_TRUE(DeleteFileA(bundle.HttpdDll().c_str()));

  // As Wine's manager reports it: the start fails at once, as for a
  // program that never connects, and the service never ran.
  const StartResult start = StartAndSettle(kApache);
  std::printf("--- Apache without %s: %s\n", bundle::kDependencyDll, Describe(start).c_str());
  EXPECT_FALSE(start.started) << Describe(start);
  EXPECT_EQ(start.error, kServiceRequestTimeout) << Describe(start);
  EXPECT_EQ(start.status.currentState, scm::kStopped) << Describe(start);
  EXPECT_EQ(start.status.win32ExitCode, kServiceNeverStarted) << Describe(start);
  // Windows' loader ended the process before its first line.
  EXPECT_EQ(bundle.Runs(bundle.Httpd()).size(), 1u);
  const ConsoleRun direct = RunConsoleProgram(bundle.Httpd(), {"-t"});
  std::printf("--- httpd.exe -t without %s: exit code 0x%lX\n", bundle::kDependencyDll,
              static_cast<unsigned long>(direct.exitCode));
  EXPECT_TRUE(direct.finished);
  EXPECT_EQ(direct.exitCode, kStatusDllNotFound);
}

}  // namespace
}  // namespace e2e
