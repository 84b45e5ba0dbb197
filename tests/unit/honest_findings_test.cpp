// Where the tool meets its own limits or a failed call, it says so, and
// never tells a cause that is not true: a configuration larger than it
// reads, a log that ends in padding or in one endless line, a server that
// runs, a service manager that does not answer, a check that cannot start.
// Each case is staged on the simulated machine and checked for the true
// statement and the absence of the false one. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bundle/bundle.h"
#include "cli/console_wording.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "fake_servers.h"
#include "finding_names.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_scm.h"
#include "simulated_machine.h"
#include "support/files.h"

namespace {

using namespace shipped;

void Running(const Text& name, const Text& program, const Text& arguments) {
  sim::RegisterServiceProgram(program, [](const Text&) { return sim::ServiceBehaviour(); });
  RegisterStoppedService(name, program, arguments);
  ASSERT_TRUE(ServiceController().Start(name));
}

// A file of the simulated machine written on the host in pieces, for the
// files of megabytes.
void WriteLargeFile(const Text& path, const std::function<void(std::ofstream&)>& write) {
  sim::CreateFile(path, "");
  std::ofstream file(*sim::FindHostPath(path), std::ios::binary | std::ios::trunc);
  write(file);
}

void Repeat(std::ofstream& file, char c, size_t count) {
  const std::string block(1 << 20, c);
  for (size_t done = 0; done < count; done += block.size()) file.write(block.data(), std::min(block.size(), count - done));
}

const Text kPortTaken =
    "(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally permitted.  : "
    "AH00072: make_sock: could not bind to address 0.0.0.0:80\r\nAH00451: no listening sockets available, shutting "
    "down\r\n";

enum class Part { Rights, Apache, MySql };

struct HonestCase {
  const char* name;
  std::function<void()> stage;
  Part part;
  bool console;      // the console program's doctor, else the window's tooltip
  const char* code;  // the finding that says what is true
  Severity severity;
  const char* says;     // within its message
  const char* saysNot;  // nowhere in the findings; may be empty
};

const std::vector<HonestCase>& Cases() {
  static const std::vector<HonestCase> cases = {
      // --- The tool's own limits -----------------------------------------
      {"AConfigurationOverFourMegabytesIsReadUpToTheBound",
       [] {
         MakeBundleOfPrograms();
         WriteLargeFile(kHttpdConf, [](std::ofstream& file) {
           file << "ServerRoot \"" << ForwardSlashed(kApacheDir) << "\"\r\nListen 8080\r\n";
           Repeat(file, 'x', 10 << 20);  // a line of 10 MB without its end
         });
         ApacheRefusedToStart();
       },
       Part::Apache, true, "apache-config-not-read", Severity::Warning, "本程序只读了前 4 MB", "没有找到Apache的配置文件"},
      {"AnIncludeOfFiveThousandFilesIsReadWhole",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf, "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nInclude conf/many/*.conf\r\n");
         sim::CreateDirectories(kApacheDir + "\\conf\\many");
         // Written on the host at once: the simulated file system looks for
         // each new name among the folder's entries.
         const std::filesystem::path many = *sim::FindHostPath(kApacheDir + "\\conf\\many");
         for (int i = 0; i < 5000; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "%04d.conf", i);
           std::ofstream(many / name, std::ios::binary) << (i == 4000 ? "Listen 8080\r\n" : "# nothing\r\n");
         }
         ApacheRefusedToStart();
       },
       Part::Apache, true, "apache-port-not-80", Severity::Warning, "Apache配置的端口是 8080", "配置太大"},
      {"AMyIniOverFourMegabytesIsReadUpToTheBound",
       [] {
         MakeBundleOfPrograms();
         WriteLargeFile(kMyIni, [](std::ofstream& file) {
           file << "[mysqld]\r\nport=3307\r\n";
           for (int i = 0; i < 100000; ++i) file << "# " << std::string(48, 'x') << "\r\n";
         });
         MySqlRefusedToStart();
       },
       Part::MySql, true, "mysql-config-not-read", Severity::Warning, "本程序只读了前 4 MB", ""},
      {"ALogEndingInPaddingStillNamesTheCause",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kApacheLog, kPortTaken + std::string(256 * 1024, '\0'));
         ApacheRefusedToStart();
       },
       Part::Apache, false, "log-port-in-use", Severity::Problem, "端口80已被别的程序占用", ""},
      {"ALogEndingInAnEndlessLineStillNamesTheCause",
       [] {
         MakeBundleOfPrograms();
         WriteLargeFile(kApacheLog, [](std::ofstream& file) {
           file << kPortTaken;
           Repeat(file, 'y', 10 << 20);
         });
         ApacheRefusedToStart();
       },
       Part::Apache, false, "log-port-in-use", Severity::Problem, "端口80已被别的程序占用", ""},
      {"AMySqlIncludeOfItselfIsFollowedAsMysqldFollowsIt",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kMyIni, "[mysqld]\r\nport=3306\r\n!include " + kMyIni + "\r\n");
         MySqlRefusedToStart();
       },
       Part::MySql, true, "mysql-option-error", Severity::Warning, "不再跟随 !include", "MySQL启动不了"},
      {"ControlBytesOfAConfigurationLineAreEscaped",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf, "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nListen 80\x1b[31m\x07\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-config-error", Severity::Problem, "\\x1B[31m\\x07 不是有效的端口", "\x1b"},
      {"ALineOfMegabytesIsLeftOutAndSaidSo",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf,
                         "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nListen " + Text(3 << 20, '8') + "\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-config-not-read", Severity::Warning, "第 2 行太长（超过 64 KB），本程序没有读这一行",
       "Apache启动不了"},
      {"ALongLineIsQuotedCutWithItsReasonKept",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf,
                         "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nListen " + Text(60000, '8') + "\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-config-error", Severity::Problem, "… 不是有效的端口，Apache启动不了。",
       "88888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888"
       "88888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888888"
       "888888888888888888888888888888888888888888"},
      {"EightThousandMissingModulesAreCountedNotListed",
       [] {
         MakeBundleOfPrograms();
         Text conf = "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\n";
         for (int i = 0; i < 8000; ++i) {
           conf += "LoadModule m" + std::to_string(i) + "_module modules/mod_m" + std::to_string(i) + ".so\r\n";
         }
         sim::CreateFile(kHttpdConf, conf);
         ApacheRefusedToStart();
       },
       Part::Apache, false, "apache-module-missing", Severity::Problem, "另有 7997 个加载的模块也不存在", ""},
      // --- A running server is never said to be unable to start ---------
      {"ARunningMySqlWhoseDataFolderLacksSystemTables",
       [] {
         MakeBundleOfPrograms();
         std::filesystem::remove(*sim::FindHostPath(kMySqlDir + "\\data\\mysql\\user.frm"));
         Running("MySQL", kMysqld, "MySQL");
       },
       Part::MySql, true, "mysql-system-tables-missing", Severity::Warning, "MySQL正在运行", "MySQL启动不了"},
      {"ARunningApacheWithoutItsConfiguration",
       [] {
         MakeBundleOfPrograms();
         std::filesystem::remove(*sim::FindHostPath(kHttpdConf));
         Running("Apache2.4", kHttpd, "-k runservice");
       },
       Part::Apache, true, "apache-config-missing", Severity::Warning, "Apache正在运行", "Apache启动不了"},
      {"ApachesOwnCheckHasTheLastWordOnAStructuralFinding",
       [] {
         MakeBundleOfPrograms();
         sim::CreateFile(kHttpdConf, "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\n<IfModule x>\r\n");
         sim::SetProgramOutput(kHttpd, 0, "Syntax OK\r\n");
         ApacheRefusedToStart();
       },
       Part::Apache, true, "apache-config-error", Severity::Warning, "但Apache自己检查配置时没有报错", "Apache启动不了"},
      // --- Failures told as what they are --------------------------------
      {"AServiceManagerThatCannotBeAsked",
       [] {
         MakeBundleOfPrograms();
         sim::SetManagerUnreachable(1722);
       },
       Part::Apache, false, "service-manager-unreachable", Severity::Problem, "问不到服务管理器（错误 1722", "还没有安装"},
      {"RightsThatCannotBeAsked",
       [] {
         MakeBundleOfPrograms();
         sim::SetManagerUnreachable(1722);
       },
       Part::Rights, true, "rights-unknown", Severity::Problem, "不知道有没有管理员权限", "没有管理员权限（"},
      {"ApachesOwnCheckThatCannotStart",
       [] {
         MakeBundleOfPrograms();
         sim::RefuseToStart(kHttpd, 193);
         ApacheRefusedToStart();
       },
       Part::Apache, true, "apache-check-not-run", Severity::Warning, "没能运行（错误 193）", ""},
  };
  return cases;
}

class HonestFindings : public SimulatedMachine, public ::testing::WithParamInterface<HonestCase> {};

TEST_P(HonestFindings, SayWhatIsTrueAndNothingFalse) {
  const HonestCase& c = GetParam();
  c.stage();
  const Bundle bundle = DescribeBundle();
  const FrontState front = c.console ? ConsoleFront(CheckApacheConfiguration) : WindowFront();
  const Findings findings = c.part == Part::Rights   ? DiagnoseRights(front)
                            : c.part == Part::Apache ? DiagnoseServer(bundle, Server::Apache, front)
                                                     : DiagnoseServer(bundle, Server::MySql, front);
  const Text all = FindingLines(findings, true);
  const Finding* found = FindingNamed(findings, c.code);
  ASSERT_NE(found, nullptr) << "no finding " << c.code << " among:\n" << sim::GbkToUtf8(all);
  EXPECT_EQ(found->severity, c.severity) << sim::GbkToUtf8(found->message);
  EXPECT_NE(found->message.find(c.says), Text::npos) << sim::GbkToUtf8(found->message);
  if (*c.saysNot) {
    EXPECT_EQ(all.find(c.saysNot), Text::npos) << sim::GbkToUtf8(all);
  }
  for (const Finding& finding : findings) {
    EXPECT_LE(finding.message.size(), 2000u) << "a message quotes a line whole";
  }
  if (HasFailure()) ADD_FAILURE() << sim::GbkToUtf8(all);
}

std::string CaseName(const ::testing::TestParamInfo<HonestCase>& info) { return info.param.name; }
void PrintTo(const HonestCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, HonestFindings, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
