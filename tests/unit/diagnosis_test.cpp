// The diagnosis on the simulated machine: one case per finding, each staged
// (rights, bundle folders, registered services, listeners, exit codes) and
// checked for its severity and its evidence.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "bundle/bundle.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"
#include "fake_servers.h"
#include "finding_names.h"
#include "simulated_machine.h"

namespace {

using namespace shipped;

const Text kOtherHttpd = "D:\\old bundle\\Apache\\bin\\httpd.exe";

// The complete bundle from 8.0 on at the first candidate root.
// A service registered for `program` with `arguments`, as an installer
// would register it, running `behaviour` once started.
void Register(const Text& name, const Text& binaryPath, const Text& program, sim::ServiceBehaviour behaviour = {},
              int32_t startType = 2) {
  sim::RegisterServiceProgram(program, [behaviour](const Text&) { return behaviour; });
  ASSERT_TRUE(ServiceController().Create(name, name, binaryPath, "", false, std::nullopt, startType));
}

void RegisterApache(sim::ServiceBehaviour behaviour = {}, int32_t startType = 2) {
  Register("Apache2.4", "\"" + kHttpd + "\" -k runservice", kHttpd, behaviour, startType);
}

void StartApache() { ASSERT_TRUE(ServiceController().Start("Apache2.4")); }

// The bundle's Apache, running, then asked to stop: it takes a minute.
void ApacheStoppingSlowly() {
  MakeBundleOfPrograms();
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 60000;
  RegisterApache(slowStop);
  StartApache();
  ASSERT_TRUE(ServiceController().Stop("Apache2.4"));
}

uint32_t ApacheProcess() { return sim::FindService("Apache2.4")->processId; }

enum class Part { Rights, Bundle, Apache, MySql };

struct DiagnosisCase {
  const char* name;
  std::function<void()> stage;
  std::function<BundleChoice()> choice;  // how the bundle is described
  Part part;
  const char* code;
  Severity severity;
  std::vector<NamedEvidence> evidence;  // pieces that must be there
};

BundleChoice Detected() { return BundleChoice(); }

const std::vector<DiagnosisCase>& Cases() {
  static const std::vector<DiagnosisCase> cases = {
      // Rights
      {"AdministratorMayChangeServices", MakeBundleOfPrograms, Detected, Part::Rights, "rights-admin", Severity::Ok, {}},
      {"UserMayNotChangeServices", [] { MakeBundleOfPrograms(); sim::SetRights(sim::Rights::User); }, Detected, Part::Rights,
       "rights-no-admin", Severity::Problem, {{"error", "5"}}},
      // Bundle
      {"RootFoundAtACandidate", MakeBundleOfPrograms, Detected, Part::Bundle, "bundle-root", Severity::Ok,
       {{"root", kRoot}, {"origin", "candidate"}, {"candidate", "1"}}},
      {"RootGivenOnTheCommandLine", MakeBundleOfPrograms, [] { return BundleChoice{kRoot, {}, {}}; }, Part::Bundle,
       "bundle-root", Severity::Ok, {{"origin", "command-line"}}},
      {"NoRootAnywhere", [] {}, Detected, Part::Bundle, "bundle-no-root", Severity::Problem,
       {{"candidates", "C:\\vemtra_pro、D:\\vemtra_pro、C:\\vemtra、D:\\vemtra、E:\\vemtra、E:\\vemtra_pro"}}},
      {"GivenRootMissing", [] {}, [] { return BundleChoice{"D:\\nowhere", {}, {}}; }, Part::Bundle,
       "bundle-root-missing", Severity::Problem, {{"root", "D:\\nowhere"}}},
      {"RootWithoutLayout", [] { sim::CreateDirectories(kRoot); }, Detected, Part::Bundle, "bundle-no-layout",
       Severity::Problem, {{"root", kRoot}}},
      {"LayoutFound", MakeBundleOfPrograms, Detected, Part::Bundle, "bundle-layout", Severity::Ok,
       {{"generation", "8.0后"}, {"path", kRoot + "\\Extensions"}}},
      {"LayoutChosenAgainstTheFolders", MakeBundleOfPrograms, [] { return BundleChoice{{}, Generation::Before8, {}}; }, Part::Bundle,
       "bundle-layout-chosen", Severity::Warning, {{"expected", kRoot + "\\DIRAvizaver"}}},
      {"ApacheFolderMissing", [] { MakeBundleOfPrograms(); std::filesystem::remove_all(*sim::FindHostPath(kApacheDir)); },
       Detected, Part::Bundle, "bundle-apache-missing", Severity::Problem, {{"expected", kApacheDir}}},
      {"ApacheInstallerMissing", [] { MakeBundleOfPrograms(); std::filesystem::remove(*sim::FindHostPath(kHttpd)); }, Detected,
       Part::Bundle, "bundle-apache-installer-missing", Severity::Problem, {{"installer", kHttpd}}},
      {"MySqlInstallerFound", MakeBundleOfPrograms, Detected, Part::Bundle, "bundle-mysql-installer", Severity::Ok,
       {{"installer", kMysqld}}},
      {"AdminFolderMissing", [] { MakeBundleOfPrograms(); std::filesystem::remove_all(*sim::FindHostPath(kRoot + "\\WWW")); },
       Detected, Part::Bundle, "bundle-admin-missing", Severity::Warning,
       {{"expected", kRoot + "\\WWW\\phpMyAdmin4.8.5"}, {"address", "http://localhost/phpMyAdmin4.8.5/"}}},
      // Services
      {"ServiceNotRegistered", MakeBundleOfPrograms, Detected, Part::Apache, "service-not-registered", Severity::Warning,
       {{"service", "Apache2.4"}}},
      {"ServiceOfThisBundle", [] { MakeBundleOfPrograms(); RegisterApache(); }, Detected, Part::Apache, "service-program",
       Severity::Ok, {{"registered_program", kHttpd}}},
      {"ServiceOfThisBundleInOtherLetterCase",
       [] { MakeBundleOfPrograms(); Register("Apache2.4", "\"C:\\VEMTRA_PRO\\extensions\\apache2.4.39\\BIN\\HTTPD.EXE\" -k runservice", kHttpd); },
       Detected, Part::Apache, "service-program", Severity::Ok, {}},
      {"ServiceRegisteredToAnotherFolder", [] { MakeBundleOfPrograms(); Register("Apache2.4", "\"" + kOtherHttpd + "\" -k runservice", kOtherHttpd); },
       Detected, Part::Apache, "service-foreign-program", Severity::Problem,
       {{"registered_program", kOtherHttpd}, {"bundle_program", kHttpd}}},
      {"UnquotedProgramPathWithABlank", [] { MakeBundleOfPrograms(); Register("Apache2.4", kOtherHttpd + " -k runservice", kOtherHttpd); },
       Detected, Part::Apache, "service-unquoted-path", Severity::Warning,
       {{"binary_path", kOtherHttpd + " -k runservice"}}},
      {"StartedOnDemand", [] { MakeBundleOfPrograms(); RegisterApache({}, 3); }, Detected, Part::Apache, "service-not-automatic",
       Severity::Warning, {{"start_type", "手动"}}},
      {"Disabled", [] { MakeBundleOfPrograms(); RegisterApache({}, 4); }, Detected, Part::Apache, "service-disabled",
       Severity::Problem, {{"start_type", "禁用"}}},
      {"MarkedForDeletion",
       [] {
         ApacheStoppingSlowly();
         ASSERT_TRUE(ServiceController().Delete("Apache2.4"));
       },
       Detected, Part::Apache, "service-marked-for-delete", Severity::Problem, {}},
      {"Running", [] { MakeBundleOfPrograms(); RegisterApache(); StartApache(); }, Detected, Part::Apache, "service-running",
       Severity::Ok, {{"state", "正运行"}}},
      {"StoppedAfterAFailedStart",
       [] {
         MakeBundleOfPrograms();
         sim::ServiceBehaviour failing;
         failing.exitsWhileStarting = scm::kErrorServiceSpecificError;
         failing.serviceSpecificExitCode = 1;
         RegisterApache(failing);
         StartApache();
       },
       Detected, Part::Apache, "service-stopped-with-error", Severity::Problem,
       {{"exit_code", "1066"}, {"exit_message", "服务已返回特定的服务错误码。"}, {"service_exit_code", "1"}}},
      {"NeverStarted", [] { MakeBundleOfPrograms(); RegisterApache({}, 3); }, Detected, Part::Apache, "service-stopped",
       Severity::Warning, {{"state", "已停止"}}},
      {"AutomaticButNeverRan", [] { MakeBundleOfPrograms(); RegisterApache(); }, Detected, Part::Apache, "service-start-failed",
       Severity::Problem, {{"state", "已停止"}}},
      {"StoppedCleanly",
       [] {
         MakeBundleOfPrograms();
         RegisterApache();
         StartApache();
         ASSERT_TRUE(ServiceController().Stop("Apache2.4"));
       },
       Detected, Part::Apache, "service-stopped", Severity::Warning, {{"state", "已停止"}}},
      {"NoLayoutNoApacheName", [] { sim::CreateDirectories(kRoot); }, Detected, Part::Apache, "service-unnamed",
       Severity::Warning, {}},
      // Ports
      {"PortFree", MakeBundleOfPrograms, Detected, Part::Apache, "port-free", Severity::Ok, {{"port", "80"}}},
      {"PortOfTheOwnService", [] { MakeBundleOfPrograms(); RegisterApache(); StartApache(); sim::AddTcpListener(80, ApacheProcess()); },
       Detected, Part::Apache, "port-own", Severity::Ok, {{"port", "80"}}},
      {"PortOfTheHttpDriver", [] { MakeBundleOfPrograms(); sim::AddTcpListener(80, 4); }, Detected, Part::Apache,
       "port-http-driver", Severity::Problem, {{"process_id", "4"}}},
      {"PortOfAnotherProgramWithItsService",
       [] {
         MakeBundleOfPrograms();
         Register("W3SVC", "C:\\Windows\\system32\\svchost.exe -k iissvcs", "C:\\Windows\\system32\\svchost.exe");
         ASSERT_TRUE(ServiceController().Start("W3SVC"));
         const uint32_t pid = sim::FindService("W3SVC")->processId;
         sim::AddTcpListener(80, pid);
         sim::SetProcessProgram(pid, "C:\\Windows\\system32\\svchost.exe");
       },
       Detected, Part::Apache, "port-taken", Severity::Problem,
       {{"program", "C:\\Windows\\system32\\svchost.exe"}, {"services", "W3SVC"}}},
      {"MySqlPortOfAnUnknownOwner", [] { MakeBundleOfPrograms(); sim::AddTcpListener(3306, 0); }, Detected, Part::MySql,
       "port-taken", Severity::Problem, {{"port", "3306"}, {"process_id", "0"}}},
      {"UnknownOwnerWhileTheServiceRuns", [] { MakeBundleOfPrograms(); RegisterApache(); StartApache(); sim::AddTcpListener(80, 0); },
       Detected, Part::Apache, "port-in-use", Severity::Ok, {{"port", "80"}}},
      {"UnknownOwnerWhileTheServiceStops",
       [] {
         ApacheStoppingSlowly();
         sim::AddTcpListener(80, 0);
       },
       Detected, Part::Apache, "port-in-use", Severity::Ok, {{"port", "80"}}},
      {"RunningButNotListening", [] { MakeBundleOfPrograms(); RegisterApache(); StartApache(); }, Detected, Part::Apache,
       "port-not-listening", Severity::Warning, {{"port", "80"}}},
      {"ListenerTableUnreadable", [] { MakeBundleOfPrograms(); sim::FailListenerTable(); }, Detected, Part::Apache,
       "port-unknown", Severity::Warning, {{"port", "80"}}},
  };
  return cases;
}

Findings DiagnosePart(Part part, const Bundle& bundle) {
  switch (part) {
    case Part::Rights: return DiagnoseRights(WindowFront());
    case Part::Bundle: return DiagnoseBundle(bundle, WindowFront());
    case Part::Apache: return DiagnoseServer(bundle, Server::Apache, WindowFront());
    case Part::MySql: return DiagnoseServer(bundle, Server::MySql, WindowFront());
  }
  return {};
}

class Diagnosis : public SimulatedMachine, public ::testing::WithParamInterface<DiagnosisCase> {};

TEST_P(Diagnosis, NamesTheCauseWithItsEvidence) {
  const DiagnosisCase& c = GetParam();
  c.stage();
  const Bundle bundle = DescribeBundle(c.choice());
  const Findings findings = DiagnosePart(c.part, bundle);
  const Finding* found = FindingNamed(findings, c.code);
  ASSERT_NE(found, nullptr) << "no finding " << c.code << " among:\n" << sim::GbkToUtf8(FindingLines(findings, true));
  EXPECT_EQ(found->severity, c.severity) << sim::GbkToUtf8(found->message);
  EXPECT_FALSE(found->message.empty());
  for (const NamedEvidence& expected : c.evidence) {
    EXPECT_EQ(found->EvidenceOf(EvidenceKeyNamed(expected.key)), expected.value) << expected.key;
  }
  EXPECT_EQ(sim::OpenHandleCount(), 0) << "the diagnosis closes what it opens";
}

std::string CaseName(const ::testing::TestParamInfo<DiagnosisCase>& info) { return info.param.name; }
void PrintTo(const DiagnosisCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Findings, Diagnosis, ::testing::ValuesIn(Cases()), CaseName);

// A directory left from an earlier root: the window keeps the Apache
// directory when the root chosen next holds no bundle.
TEST_F(SimulatedMachine, ADirectoryLeftFromAnEarlierRootIsAWarning) {
  MakeBundleOfPrograms();
  sim::CreateDirectories("E:\\empty");
  Bundle bundle = DescribeBundle();
  bundle.root = "E:\\empty";
  bundle.origin = RootOrigin::Chosen;
  const Findings findings = DiagnoseBundle(bundle, WindowFront());
  const Finding* elsewhere = FindingNamed(findings, "bundle-apache-elsewhere");
  ASSERT_NE(elsewhere, nullptr) << sim::GbkToUtf8(FindingLines(findings, true));
  EXPECT_EQ(elsewhere->severity, Severity::Warning);
  EXPECT_EQ(elsewhere->EvidenceOf(EvidenceKey::Path), kApacheDir);
  EXPECT_EQ(elsewhere->EvidenceOf(EvidenceKey::Root), "E:\\empty");
}

// The advice names what the front that shows it offers: the window's
// buttons only while they can be clicked, else the console's commands.
FrontState UninstallDisabled() {
  FrontState front = WindowFront();
  front.uninstallEnabled = false;
  return front;
}

struct AdviceCase {
  const char* name;
  FrontState (*front)();
  const char* code;
  Part part;
  const char* says;      // the advice, within the message
  const char* saysNot;   // what it must not offer
};

FrontState Console() { return ConsoleFront(); }

const AdviceCase kAdviceCases[] = {
    {"NoRootInTheWindow", WindowFront, "bundle-no-root", Part::Bundle, "请用“浏览”选择", "--root"},
    {"NoRootOnTheConsole", Console, "bundle-no-root", Part::Bundle, "请用 --root 指定", "浏览"},
    {"ForeignServiceWhileUninstallWorks", WindowFront, "service-foreign-program", Part::Apache,
     "请先点“卸载”，再点“自启”", "vemtra-ctl"},
    {"ForeignServiceWhileUninstallIsDisabled", UninstallDisabled,
     "service-foreign-program", Part::Apache, "vemtra-ctl remove --yes", "请先点“卸载”"},
    {"ForeignServiceOnTheConsole", Console, "service-foreign-program", Part::Apache,
     "“vemtra-ctl remove --yes”卸载它，再运行“vemtra-ctl autostart”", "点“"},
    {"NotRegisteredOnTheConsole", Console, "service-not-registered", Part::MySql,
     "运行“vemtra-ctl autostart”", "点“"},
    {"NoRightsOnTheConsole", Console, "rights-no-admin", Part::Rights, "以管理员身份运行的命令提示符", "右键"},
};

class AdvicePerFront : public SimulatedMachine, public ::testing::WithParamInterface<AdviceCase> {};

TEST_P(AdvicePerFront, NamesAWayThatExists) {
  const AdviceCase& c = GetParam();
  if (CompareText(c.code, "bundle-no-root") != 0) MakeBundleOfPrograms();
  if (CompareText(c.code, "rights-no-admin") == 0) sim::SetRights(sim::Rights::None);
  if (CompareText(c.code, "service-foreign-program") == 0) Register("Apache2.4", "\"" + kOtherHttpd + "\"", kOtherHttpd);
  const Bundle bundle = DescribeBundle();
  const FrontState front = c.front();
  Findings findings;
  switch (c.part) {
    case Part::Rights: findings = DiagnoseRights(front); break;
    case Part::Bundle: findings = DiagnoseBundle(bundle, front); break;
    case Part::Apache: findings = DiagnoseServer(bundle, Server::Apache, front); break;
    case Part::MySql: findings = DiagnoseServer(bundle, Server::MySql, front); break;
  }
  const Finding* found = FindingNamed(findings, c.code);
  ASSERT_NE(found, nullptr) << sim::GbkToUtf8(FindingLines(findings, true));
  EXPECT_NE(found->message.find(c.says), Text::npos) << sim::GbkToUtf8(found->message);
  EXPECT_EQ(found->message.find(c.saysNot), Text::npos) << sim::GbkToUtf8(found->message);
}

std::string AdviceCaseName(const ::testing::TestParamInfo<AdviceCase>& info) { return info.param.name; }
void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, AdvicePerFront, ::testing::ValuesIn(kAdviceCases), AdviceCaseName);

}  // namespace
