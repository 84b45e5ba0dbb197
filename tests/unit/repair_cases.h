// The causes a repair fixes, each staged on the simulated machine: the
// bundle with both servers installable and reading their files at each
// start as the real ones do, then the cause. The tests of the repairs and
// of the window's repair menus share them. Literals are GBK bytes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "bundle/bundle.h"
#include "diagnosis/server_traits.h"
#include "fake_servers.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine.h"
#include "repair/repair.h"
#include "support/files.h"
#include "support/machine.h"
#include "svcctl/scm.h"

namespace repair_cases {

using namespace shipped;

inline const Text kMySqlLog = kMySqlDir + "\\mysql_error.log";

inline Text Read(const Text& path) { return ReadFilePart(path, 0, 1 << 24).value_or(Text()); }
inline bool Contains(const Text& path, std::string_view part) { return Read(path).find(part) != Text::npos; }
inline bool Runs(const Text& service) { return ServiceController().QueryState(service) == static_cast<int32_t>(scm::kRunning); }

// When each server's program, run as its service, starts: decided at each
// start from the files as they are then.
inline std::function<bool()> apacheStarts;
inline std::function<bool()> mySqlStarts;
// Whether the Windows web service stops when asked.
inline bool httpServiceStops = true;
// Whether the servers' answers to a stop are lost while they stop.
inline bool stopAnswersLost = false;

inline sim::ServiceBehaviour StartsIf(const std::function<bool()>& starts) {
  sim::ServiceBehaviour behaviour;
  behaviour.startDelayMs = 500;
  if (starts && !starts()) behaviour.exitsWhileStarting = 1;
  behaviour.stopAnswerLost = stopAnswersLost;
  return behaviour;
}

// The bundle with both servers installable and reading their files; the
// installers register their services to start automatically, as the
// servers' own do.
inline void MakeReadingServers() {
  // (The first program registered at a path is the one that runs.)
  for (const auto& [program, service] : {std::pair{kHttpd, "Apache2.4"}, std::pair{kMysqld, "MySQL"}}) {
    sim::RegisterProgram(program, [program = program, service = Text(service)](const Text& commandLine) {
      if (commandLine.find("install") == Text::npos) return;
      ServiceController().Create(service, service, "\"" + program + "\" --run-as-service", "", false, std::nullopt,
                                 scm::kAutoStart);
    });
  }
  MakeInstallableBundle();
  sim::RegisterServiceProgram(kHttpd, [](const Text&) { return StartsIf(apacheStarts); });
  sim::RegisterServiceProgram(kMysqld, [](const Text&) { return StartsIf(mySqlStarts); });
}

inline void Install(const Text& service) {
  ASSERT_TRUE(RunProgram(service == "Apache2.4" ? "\"" + kHttpd + "\" -k install" : "\"" + kMysqld + "\"  install",
                         true, kShowHidden));
}

// The service is registered and was asked to start, which came to nothing.
inline void InstalledAndFailed(const Text& service) {
  Install(service);
  ServiceController().Start(service);
  SleepFor(2000);
  ASSERT_NE(ServiceController().QueryState(service), static_cast<int32_t>(scm::kRunning));
}

inline void InstalledAndRunning(const Text& service) {
  Install(service);
  ASSERT_TRUE(ServiceController().Start(service));
  SleepFor(2000);
  ASSERT_EQ(ServiceController().QueryState(service), static_cast<int32_t>(scm::kRunning));
}

// my.ini that names its error log, and that log ending with the lines.
inline void MySqlLogSays(const Text& iniLines, const Text& logLines) {
  sim::CreateFile(kMyIni, "[mysqld]\r\nport=3306\r\nbasedir=\"" + ForwardSlashed(kMySqlDir) + "\"\r\ndatadir=\"" +
                              ForwardSlashed(kMySqlDir) + "/data\"\r\nlog-error=\"" + ForwardSlashed(kMySqlLog) +
                              "\"\r\n" + iniLines);
  sim::CreateFile(kMySqlLog, logLines);
}

inline Text LogLine(const Text& text) { return "2027-01-15T07:59:00.000000Z 0 [ERROR] " + text + "\r\n"; }

// The plan's titles, for a failure's message.
inline std::string TitlesOf(const RepairPlan& plan) {
  std::string titles;
  for (const Repair& repair : plan.repairs) titles += sim::GbkToUtf8(repair.title) + "\n";
  for (const NextStep& step : plan.nextSteps) titles += "next: " + sim::GbkToUtf8(step.title) + "\n";
  return titles;
}

struct RepairCase {
  const char* name;
  std::function<void()> stage;
  Server server;
  RepairKind kind;
  const char* cause;
  const char* titleSays;
};

inline const std::vector<RepairCase>& Cases() {
  static const std::vector<RepairCase> cases = {
      {"ApacheOfAMovedBundle",
       [] {
         MakeReadingServers();
         sim::CreateFile(kHttpdConf,
                         "# Apache's own\r\nDefine SRVROOT \"C:/old place/Extensions/Apache2.4.39\"\r\n"
                         "ServerRoot \"${SRVROOT}\"\r\nListen 80\r\nDocumentRoot \"C:/old place/WWW\"\r\n"
                         "<Directory \"C:/old place/WWW\">\r\n</Directory>\r\nErrorLog \"logs/error.log\"\r\n");
         apacheStarts = [] { return !Contains(kHttpdConf, "old place"); };
         InstalledAndFailed("Apache2.4");
       },
       Server::Apache, RepairKind::RelocateBundle, "apache-serverroot-missing", "C:\\old place"},
      {"MySqlOfAMovedBundle",
       [] {
         MakeReadingServers();
         sim::CreateFile(kMyIni, "[mysqld]\r\nport=3306\r\nbasedir=\"D:/old/Extensions/mysql5.7.26\"\r\n"
                                 "datadir=\"D:/old/Extensions/mysql5.7.26/data\"\r\n");
         mySqlStarts = [] { return !Contains(kMyIni, "D:/old"); };
         InstalledAndFailed("MySQL");
       },
       Server::MySql, RepairKind::RelocateBundle, "mysql-basedir-missing", "D:\\old"},
      {"PortOfApacheHeldByTheHttpDriverForIis",
       [] {
         MakeReadingServers();
         ASSERT_TRUE(ServiceController().Create("W3SVC", "World Wide Web Publishing Service",
                                                "C:\\Windows\\system32\\svchost.exe -k iissvcs", "", false,
                                                std::nullopt, scm::kAutoStart));
         sim::RegisterServiceProgram("C:\\Windows\\system32\\svchost.exe", [](const Text&) {
           sim::ServiceBehaviour behaviour;
           behaviour.acceptsStop = httpServiceStops;
           return behaviour;
         });
         ASSERT_TRUE(ServiceController().Start("W3SVC"));
         sim::AddTcpListenerWhile(80, 4, [] { return Runs("W3SVC"); });
         apacheStarts = [] { return !Runs("W3SVC"); };
         InstalledAndFailed("Apache2.4");
       },
       Server::Apache, RepairKind::StopHttpServices, "port-http-driver", "W3SVC"},
      {"PortOfMySqlHeldByAnotherInstallsService",
       [] {
         MakeReadingServers();
         const Text other = "C:\\Program Files\\MySQL\\MySQL Server 8.0\\bin\\mysqld.exe";
         sim::CreateDirectories("C:\\Program Files\\MySQL\\MySQL Server 8.0\\bin");
         CreateProgramFile(other);
         sim::RegisterServiceProgram(other, [](const Text&) { return sim::ServiceBehaviour(); });
         ASSERT_TRUE(ServiceController().Create("MySQL80", "MySQL80", "\"" + other + "\" MySQL80", "", false,
                                                std::nullopt, scm::kAutoStart));
         ASSERT_TRUE(ServiceController().Start("MySQL80"));
         const uint32_t id = sim::FindService("MySQL80")->processId;
         sim::SetProcessProgram(id, other);
         sim::AddTcpListenerWhile(3306, id, [] { return Runs("MySQL80"); });
         mySqlStarts = [] { return !Runs("MySQL80"); };
         InstalledAndFailed("MySQL");
       },
       Server::MySql, RepairKind::StopOtherService, "port-taken", "MySQL80"},
      {"PortOfMySqlHeldByTheBundlesOwnMysqldOutsideItsService",
       [] {
         MakeReadingServers();
         sim::SetProcessProgram(4242, kMysqld);
         sim::AddTcpListener(3306, 4242);
         mySqlStarts = [] { return ListeningTcpSockets().listeners.empty(); };
         InstalledAndFailed("MySQL");
       },
       Server::MySql, RepairKind::EndProcess, "port-taken", "4242"},
      {"PortOfApacheHeldByAnOrdinaryProgram",
       [] {
         MakeReadingServers();
         sim::SetProcessProgram(5000, "C:\\Program Files\\Skype\\Skype.exe");
         sim::AddTcpListener(80, 5000);
         apacheStarts = [] { return !Contains(kHttpdConf, "Listen 80\r\n"); };
         InstalledAndFailed("Apache2.4");
       },
       Server::Apache, RepairKind::MoveApachePort, "port-taken", "8080"},
      {"ApacheRegisteredToAnotherFolder",
       [] {
         MakeReadingServers();
         const Text other = "D:\\old\\Extensions\\Apache2.4.39\\bin\\httpd.exe";
         sim::CreateDirectories("D:\\old\\Extensions\\Apache2.4.39\\bin");
         CreateProgramFile(other);
         sim::RegisterServiceProgram(other, [](const Text&) {
           sim::ServiceBehaviour fails;
           fails.exitsWhileStarting = 1;
           return fails;
         });
         RegisterStoppedService("Apache2.4", other, "-k runservice");
       },
       Server::Apache, RepairKind::Reregister, "service-foreign-program", "D:\\old"},
      {"MySqlSetToStartByHand",
       [] {
         MakeReadingServers();
         InstalledAndRunning("MySQL");
         ASSERT_TRUE(ServiceController().SetStartType("MySQL", scm::kDemandStart));
       },
       Server::MySql, RepairKind::SetAutomatic, "service-not-automatic", "自动启动"},
      {"MySqlStopsOnAnOptionItDoesNotKnow",
       [] {
         MakeReadingServers();
         MySqlLogSays("query_cache_sizee=0\r\n",
                      LogLine("unknown variable 'query_cache_sizee=0'") + LogLine("Aborting"));
         mySqlStarts = [] { return !Contains(kMyIni, "\nquery_cache_sizee"); };
         InstalledAndFailed("MySQL");
       },
       Server::MySql, RepairKind::CommentOutOption, "log-unknown-option", "query_cache_sizee"},
      {"MyIniSavedAsUtf8WithAMark",
       [] {
         MakeReadingServers();
         sim::CreateFile(kMyIni, "\xEF\xBB\xBF[mysqld]\r\nport=3306\r\n# 数据目录 \xE6\x95\xB0\r\nbasedir=\"" +
                                     ForwardSlashed(kMySqlDir) + "\"\r\n");
         mySqlStarts = [] { return Read(kMyIni).rfind("\xEF\xBB\xBF", 0) != 0; };
         InstalledAndFailed("MySQL");
       },
       Server::MySql, RepairKind::ReencodeOptionFile, "mysql-option-error", "BOM"},
      {"SystemDataFileOfAnotherSizeThanConfigured",
       [] {
         MakeReadingServers();
         MySqlLogSays("innodb_data_file_path=ibdata1:12M:autoextend\r\n",
                      LogLine("InnoDB: The Auto-extending innodb_system data file './ibdata1' is of a different size "
                              "640 pages (rounded down to MB) than specified in the .cnf file: initial 768 pages, max "
                              "0 (relevant if non-zero) pages!") +
                          LogLine("Aborting"));
         sim::CreateFile(kMySqlDir + "\\data\\ibdata1", Text(10 << 20, '\0'));
         mySqlStarts = [] { return Contains(kMyIni, "ibdata1:10M:autoextend"); };
         InstalledAndFailed("MySQL");
       },
       Server::MySql, RepairKind::SetDataFileSize, "log-innodb-data-file-size", "10M"},
  };
  return cases;
}

}  // namespace repair_cases
