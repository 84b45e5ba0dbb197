// The diagnosis of the servers' own word on the simulated machine: their
// program as the manager runs it, their configuration, their error logs,
// the event log and Apache's own check, each staged and checked for its
// finding and evidence. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "bundle/bundle.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "fake_servers.h"
#include "finding_names.h"
#include "platform/sim/sim_machine.h"
#include "simulated_machine.h"
#include "support/files.h"
#include "svcctl/scm.h"

namespace {

using namespace shipped;

const Text kMySqlLog = kMySqlDir + "\\mysql_error.log";

void AppendHttpdConf(const Text& lines) {
  const std::optional<Text> now = ReadFilePart(kHttpdConf, 0, 1 << 20);
  sim::CreateFile(kHttpdConf, now.value_or(Text()) + lines);
}

enum class Part { Bundle, Apache, MySql };

struct OwnWordCase {
  const char* name;
  std::function<void()> stage;
  Part part;
  bool console;          // the front: the console program, else the window
  const char* code;
  Severity severity;
  std::vector<NamedEvidence> evidence;  // pieces that must be there
  const char* says;      // within the message; may be empty
};

const std::vector<OwnWordCase>& Cases() {
  static const std::vector<OwnWordCase> cases = {
      {"AutomaticServiceThatNeverRanSaysWhereToLook",
       [] { MakeBundleOfPrograms(); ApacheRefusedToStart(); }, Part::Apache, false, "service-start-failed", Severity::Problem, {},
       "Apache的错误日志 C:\\vemtra_pro\\Extensions\\Apache2.4.39\\logs\\error.log"},
      {"RootWithAVariableInItsName",
       [] {
         const Text root = "C:\\%PATH%x";
         sim::SetEnvironmentVariable("PATH", "C:\\Windows\\system32;C:\\Windows");
         sim::CreateDirectories(root + "\\Extensions\\Apache2.4.39\\bin");
         CreateProgramFile(root + "\\Extensions\\Apache2.4.39\\bin\\httpd.exe");
         RegisterStoppedService("Apache2.4", root + "\\Extensions\\Apache2.4.39\\bin\\httpd.exe", "-k runservice");
       },
       Part::Apache, true, "program-path-expanded", Severity::Problem,
       {{"expanded_program", "C:\\C:\\Windows\\system32;C:\\Windows" "x\\Extensions\\Apache2.4.39\\bin\\httpd.exe"}},
       "去掉名字里的 % 号"},
      {"TheSameRootInTheBundleFindings",
       [] {
         sim::SetEnvironmentVariable("PATH", "C:\\Windows");
         sim::CreateDirectories("C:\\%PATH%x\\Extensions");
       },
       Part::Bundle, true, "bundle-root-percent", Severity::Problem, {{"root", "C:\\%PATH%x"}}, ""},
      {"RootWithACharacterTheCodePageLacks", [] {}, Part::Bundle, true, "bundle-root-unrepresentable",
       Severity::Problem, {{"root", "C:\\t\\??web"}}, "GBK"},
      {"ProgramPathLongerThanWindowsAllows",
       [] {
         const Text root = "C:\\" + Text(223, 'v');
         const Text dir = root + "\\Extensions\\Apache2.4.39";
         sim::CreateDirectories(dir + "\\bin");
         RegisterStoppedService("Apache2.4", dir + "\\bin\\httpd.exe", "-k runservice");
       },
       Part::Apache, false, "program-path-too-long", Severity::Problem, {{"path_length", "264"}}, "259"},
      {"InstallerPathLongerThanWindowsAllows",
       [] { sim::CreateDirectories("C:\\" + Text(223, 'v') + "\\Extensions\\Apache2.4.39\\bin"); }, Part::Bundle,
       false, "bundle-apache-path-too-long", Severity::Problem, {{"path_length", "264"}}, ""},
      {"SixtyFourBitServerOn32BitWindows",
       [] {
         MakeBundleOfPrograms();
         SystemInfo info = ReadSystemInfo();
         info.windowsIs64Bit = false;
         info.system32BitFolder = info.systemFolder;
         sim::SetSystemInfo(info);
         ApacheRefusedToStart();
       },
       Part::Apache, false, "program-wrong-machine", Severity::Problem, {{"program", kHttpd}}, "32位Windows"},
      {"MissingRuntimeDll",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpd, pe_test::ProgramImporting({"KERNEL32.dll", "VCRUNTIME140.dll"}));
         ApacheRefusedToStart();
       },
       Part::Apache, false, "program-dll-missing", Severity::Problem,
       {{"missing_dll", "VCRUNTIME140.dll"}, {"needed_by", kHttpd}}, "Visual C++"},
      {"ServerRootOfTheFolderTheBundleWasUnpackedTo",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf,
                         "Define SRVROOT \"C:/old place/Extensions/Apache2.4.39\"\r\nServerRoot \"${SRVROOT}\"\r\n"
                         "Listen 80\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-serverroot-missing", Severity::Problem,
       {{"old_root", "C:\\old place"}, {"new_root", kRoot}, {"config_line", "2: ServerRoot \"${SRVROOT}\""}},
       "C:/vemtra_pro/Extensions/Apache2.4.39"},
      {"ModuleFileMissing",
       [] {
         MakeBundleOfPrograms();
         AppendHttpdConf("LoadModule ssl_module modules/mod_ssl.so\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-module-missing", Severity::Problem,
       {{"module", kApacheDir + "\\modules\\mod_ssl.so"}}, ""},
      {"IncludeMissing",
       [] {
         MakeBundleOfPrograms();
         AppendHttpdConf("Include conf/extra/httpd-ssl.conf\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-config-error", Severity::Problem, {{"config_file", kHttpdConf}},
       "httpd-ssl.conf"},
      {"ListenOnAnotherPortNamesThePhpMyAdminAddress",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf, "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nListen 8080\r\n");
       },
       Part::Apache, false, "apache-port-not-80", Severity::Warning, {{"port", "8080"}},
       "http://localhost:8080/phpMyAdmin4.8.5/"},
      {"PortOfTheConfigurationHeldByAnotherProgram",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf, "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nListen 8080\r\n");
         sim::AddTcpListener(8080, 0);
         ApacheRefusedToStart();
       },
       Part::Apache, false, "port-taken", Severity::Problem, {{"port", "8080"}}, ""},
      {"MySqlDataFolderOfTheFolderTheBundleWasUnpackedTo",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kMySqlDir + "\\my.ini", "[mysqld]\r\ndatadir=\"D:/old/Extensions/mysql5.7.26/data\"\r\n");
         MySqlRefusedToStart();
       },
       Part::MySql, false, "mysql-datadir-missing", Severity::Problem,
       {{"old_root", "D:\\old"}, {"new_root", kRoot}}, ""},
      {"MySqlDataFolderWithoutSystemTables",
       [] {
         MakeBundleOfPrograms();
         std::filesystem::remove(*sim::FindHostPath(kMySqlDir + "\\data\\mysql\\user.frm"));
         MySqlRefusedToStart();
       },
       Part::MySql, false, "mysql-system-tables-missing", Severity::Problem, {}, ""},
      {"ApachesLogSaysThePortIsTaken",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kApacheLog,
                         "(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally "
                         "permitted.  : AH00072: make_sock: could not bind to address 0.0.0.0:80\r\n"
                         "AH00451: no listening sockets available, shutting down\r\nAH00015: Unable to open logs\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "log-port-in-use", Severity::Problem,
       {{"log_file", kApacheLog},
        {"log_line", "(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally "
                     "permitted.  : AH00072: make_sock: could not bind to address 0.0.0.0:80"}},
       "端口80已被别的程序占用"},
      {"MySqlsLogSaysItsDataFolderIsMissing",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kMySqlDir + "\\my.ini",
                         "[mysqld]\r\nlog-error=\"" + ForwardSlashed(kMySqlLog) + "\"\r\n");
         sim::CreateFile(kMySqlLog,
                         "2027-01-15T07:59:00.000000Z 0 [Note] mysqld (mysqld 5.7.26) starting as process 12 ...\r\n"
                         "mysqld: Can't change dir to 'C:\\vemtra_pro\\Extensions\\mysql5.7.26\\data\\' (Errcode: 2 - "
                         "No such file or directory)\r\n2027-01-15T07:59:00.000000Z 0 [ERROR] Aborting\r\n");
         MySqlRefusedToStart();
       },
       Part::MySql, false, "log-datadir-missing", Severity::Problem, {{"log_file", kMySqlLog}}, ""},
      {"SystemDataFileOfAnotherSizeThanConfigured",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kMySqlDir + "\\my.ini", "[mysqld]\r\nlog-error=\"" + ForwardSlashed(kMySqlLog) +
                                                   "\"\r\ninnodb_data_file_path=ibdata1:12M:autoextend\r\n");
         sim::CreateFile(kMySqlLog,
                         "2027-01-15T07:59:00.000000Z 0 [ERROR] InnoDB: The Auto-extending innodb_system data file "
                         "'./ibdata1' is of a different size 640 pages (rounded down to MB) than specified in the .cnf "
                         "file: initial 768 pages, max 0 (relevant if non-zero) pages!\r\n"
                         "2027-01-15T07:59:00.000000Z 0 [ERROR] Aborting\r\n");
         MySqlRefusedToStart();
       },
       Part::MySql, false, "log-innodb-data-file-size", Severity::Problem, {{"log_file", kMySqlLog}},
       "实际有 640 页，配置里 innodb_data_file_path 写的却是 768 页"},
      {"TheServiceManagersRecordOfTheFailedStart",
       [] {
         MakeBundleOfPrograms();
         ApacheRefusedToStart();
         sim::AddEvent(EventLogName::System,
                       {1'800'000'000, 7000, 1, "Service Control Manager", {"Apache2.4", "系统找不到指定的文件。"}});
       },
       Part::Apache, false, "event-service-manager", Severity::Problem, {}, "系统找不到指定的文件"},
      {"TheServiceManagersRecordNamingTheServiceInOtherLetters",
       [] {
         MakeBundleOfPrograms();
         ApacheRefusedToStart();
         sim::AddEvent(EventLogName::System,
                       {1'800'000'000, 7000, 1, "Service Control Manager", {"apache2.4", "拒绝访问。"}});
       },
       Part::Apache, false, "event-service-manager", Severity::Problem, {}, "拒绝访问"},
      {"ApachesRecordInTheApplicationLog",
       [] {
         MakeBundleOfPrograms();
         ApacheRefusedToStart();
         sim::AddEvent(EventLogName::Application,
                       {1'800'000'000, 3299, 1, "Apache Service",
                        {"Apache2.4", "AH00526: Syntax error on line 3 of C:/x/conf/httpd.conf:\r\nInvalid command 'Lisen'"}});
       },
       Part::Apache, false, "event-server", Severity::Problem, {}, "Invalid command 'Lisen'"},
      {"ApachesOwnCheckOnTheConsole",
       [] {
         MakeBundleOfPrograms();
         ApacheRefusedToStart();
         sim::SetProgramOutput(kHttpd, 1,
                               "AH00526: Syntax error on line 3 of C:/vemtra_pro/Extensions/Apache2.4.39/conf/httpd.conf:\r\n"
                               "Invalid command 'Lisen', perhaps misspelled\r\n");
       },
       Part::Apache, true, "apache-check-failed", Severity::Problem,
       {{"check_output", "AH00526: Syntax error on line 3 of C:/vemtra_pro/Extensions/Apache2.4.39/conf/httpd.conf:"}},
       "Invalid command 'Lisen'"},
      {"TheOwnServiceInAnotherLetterCaseHoldsItsPort",
       [] {
         MakeBundleOfPrograms();
         sim::RegisterServiceProgram(kHttpd, [](const Text&) { return sim::ServiceBehaviour(); });
         ASSERT_TRUE(ServiceController().Create("apache2.4", "apache2.4", "\"" + kHttpd + "\" -k runservice"));
         ASSERT_TRUE(ServiceController().Start("apache2.4"));
         sim::AddTcpListener(80, sim::FindService("apache2.4")->processId);
       },
       Part::Apache, false, "port-own", Severity::Ok, {{"port", "80"}}, ""},
  };
  return cases;
}

class OwnWord : public SimulatedMachine, public ::testing::WithParamInterface<OwnWordCase> {};

TEST_P(OwnWord, NamesTheCauseWithItsEvidence) {
  const OwnWordCase& c = GetParam();
  c.stage();
  BundleChoice choice;
  if (CompareText(c.code, "bundle-root-unrepresentable") == 0) choice.root = "C:\\t\\??web";
  if (CompareText(c.code, "bundle-root-percent") == 0) choice.root = "C:\\%PATH%x";
  if (CompareText(c.code, "program-path-expanded") == 0) choice.root = "C:\\%PATH%x";
  if (CompareText(c.code, "program-path-too-long") == 0 || CompareText(c.code, "bundle-apache-path-too-long") == 0) {
    choice.root = "C:\\" + Text(223, 'v');
  }
  const Bundle bundle = DescribeBundle(choice);
  const FrontState front = c.console ? ConsoleFront(CheckApacheConfiguration) : WindowFront();
  const Findings findings = c.part == Part::Bundle  ? DiagnoseBundle(bundle, front)
                            : c.part == Part::Apache ? DiagnoseServer(bundle, Server::Apache, front)
                                                     : DiagnoseServer(bundle, Server::MySql, front);
  const Finding* found = FindingNamed(findings, c.code);
  ASSERT_NE(found, nullptr) << "no finding " << c.code << " among:\n" << sim::GbkToUtf8(FindingLines(findings, true));
  EXPECT_EQ(found->severity, c.severity) << sim::GbkToUtf8(found->message);
  for (const NamedEvidence& expected : c.evidence) {
    EXPECT_EQ(found->EvidenceOf(EvidenceKeyNamed(expected.key)), expected.value) << expected.key;
  }
  EXPECT_NE(found->message.find(c.says), Text::npos) << sim::GbkToUtf8(found->message);
  EXPECT_EQ(sim::OpenHandleCount(), 0);
}

std::string CaseName(const ::testing::TestParamInfo<OwnWordCase>& info) { return info.param.name; }
void PrintTo(const OwnWordCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Causes, OwnWord, ::testing::ValuesIn(Cases()), CaseName);

// The window's tooltips never run a program: Apache's own check is the
// console's.
TEST_F(SimulatedMachine, TheWindowRunsNoCheckOfApache) {
  MakeBundleOfPrograms();
  ApacheRefusedToStart();
  sim::SetProgramOutput(kHttpd, 1, "AH00526: Syntax error\r\n");
  const Findings findings = DiagnoseServer(DescribeBundle(), Server::Apache, WindowFront());
  EXPECT_FALSE(Holds(findings, "apache-check-failed"));
  EXPECT_TRUE(sim::ProgramRuns().empty());
}

// A running server's logs and program are not looked at: they hold only
// what an earlier run left.
TEST_F(SimulatedMachine, ARunningServerIsNotBlamedForItsOldLogLines) {
  MakeBundleOfPrograms();
  sim::CreateFile(kApacheLog, "AH00072: make_sock: could not bind to address 0.0.0.0:80\r\n");
  sim::RegisterServiceProgram(kHttpd, [](const Text&) { return sim::ServiceBehaviour(); });
  RegisterStoppedService("Apache2.4", kHttpd, "-k runservice");
  ASSERT_TRUE(ServiceController().Start("Apache2.4"));
  for (const Finding& finding : DiagnoseServer(DescribeBundle(), Server::Apache, WindowFront())) {
    EXPECT_NE(finding.severity, Severity::Problem) << sim::GbkToUtf8(finding.message);
  }
}

// Apache's own records in the Application log count from the service
// manager's last record of its start on, with the lead a start's traces
// have: an error of an earlier start is history.
TEST_F(SimulatedMachine, ApachesApplicationRecordsOfTheLastStartOnly) {
  MakeBundleOfPrograms();
  ApacheRefusedToStart();
  constexpr int64_t kLastStart = 1'800'000'000;
  sim::AddEvent(EventLogName::Application,
                {kLastStart - 3600, 3299, 1, "Apache Service", {"Apache2.4", "AH00526: an hour before the start"}});
  sim::AddEvent(EventLogName::Application,
                {kLastStart - 30, 3299, 1, "Apache Service", {"Apache2.4", "AH00526: just before the start"}});
  sim::AddEvent(EventLogName::System, {kLastStart, 7000, 1, "Service Control Manager", {"Apache2.4", "x"}});
  Text shown;
  for (const Finding& finding : DiagnoseServer(DescribeBundle(), Server::Apache, WindowFront())) {
    if (finding.code == FindingCode::EventServer) shown += finding.message + "\n";
  }
  EXPECT_NE(shown.find("just before the start"), Text::npos) << sim::GbkToUtf8(shown);
  EXPECT_EQ(shown.find("an hour before the start"), Text::npos) << sim::GbkToUtf8(shown);
}

// The JSON stays valid whatever a message or a piece of evidence holds.
TEST(FindingsJson, EscapesQuotesBackslashesAndControlCharacters) {
  const Findings findings = {{Subject::Apache, Severity::Problem, FindingCode::LogError, "say \"no\"\r\n\tend\\",
                              {{EvidenceKey::LogLine, Text("a\x01" "b\x1F" "c", 5)}}}};
  const Text json = FindingsJson(Bundle(), findings);
  EXPECT_NE(json.find("\"message\": \"say \\\"no\\\"\\u000d\\u000a\\u0009end\\\\\""), Text::npos) << json;
  EXPECT_NE(json.find("\"log_line\": \"a\\u0001b\\u001fc\""), Text::npos) << json;
  for (char c : json) {
    if (c != '\n') {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << json;
    }
  }
}

}  // namespace
