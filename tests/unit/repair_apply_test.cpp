// Repairs on the simulated machine, one row per cause: the cause is
// staged, the plan holds exactly its repair, applying it leaves the server
// running and the diagnosis without the cause, and undo puts every file
// back byte for byte and every service's settings as they were. Then the
// failures on the way, each leaving everything as it was. The servers here
// read their files at each start the way the real ones do for the staged
// cause (a row says when its server starts). Literals are GBK bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "bundle/bundle.h"
#include "cli/console_wording.h"
#include "ctl_fixture.h"
#include "diagnosis/diagnosis.h"
#include "fake_servers.h"
#include "finding_names.h"
#include "pe_builder.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_machine_lock.h"
#include "repair/apply.h"
#include "repair/plan.h"
#include "repair_cases.h"
#include "simulated_machine.h"
#include "support/files.h"
#include "support/machine_lock.h"
#include "svcctl/scm.h"

namespace {

using namespace shipped;
using namespace repair_cases;

// Every file under the simulated drives, by host path: what undo must give
// back (the journal and the backups aside, which stay).
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == kJournalName || (name.size() > 4 && name.substr(name.size() - 4) == ".bak")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().string()] = bytes.str();
  }
  return files;
}

struct ServiceSettings {
  Text binaryPath;
  uint32_t startType;
  Text displayName;
  friend bool operator==(const ServiceSettings&, const ServiceSettings&) = default;
};

std::map<Text, ServiceSettings> ServicesNow() {
  std::map<Text, ServiceSettings> services;
  for (const sim::ServiceSnapshot& service : sim::AllServices()) {
    services[service.name] = {service.binaryPath, service.startType, service.displayName};
  }
  return services;
}

class RepairApply : public SimulatedMachine, public ::testing::WithParamInterface<RepairCase> {
 protected:
  void SetUp() override {
    SimulatedMachine::SetUp();
    apacheStarts = nullptr;
    mySqlStarts = nullptr;
  }
  void TearDown() override {
    apacheStarts = nullptr;
    mySqlStarts = nullptr;
    httpServiceStops = true;
    stopAnswersLost = false;
    SimulatedMachine::TearDown();
  }
  const FrontState front_ = ConsoleFront();
};

TEST_P(RepairApply, PlannedAppliedVerifiedAndUndone) {
  const RepairCase& c = GetParam();
  c.stage();
  if (HasFatalFailure()) return;
  const Bundle bundle = DescribeBundle();
  const auto filesBefore = FilesUnder(root_);
  const auto servicesBefore = ServicesNow();

  const RepairPlan plan = PlanRepairs(bundle, Diagnose(bundle, front_));
  ASSERT_EQ(plan.repairs.size(), 1u) << TitlesOf(plan);
  const Repair& repair = plan.repairs.front();
  EXPECT_EQ(repair.kind, c.kind);
  EXPECT_EQ(repair.server, c.server);
  EXPECT_EQ(KindOf(repair.cause).name, std::string_view(c.cause));
  EXPECT_NE(repair.title.find(c.titleSays), Text::npos) << repair.title;
  EXPECT_EQ(FilesUnder(root_), filesBefore) << "planning changed a file";

  const RepairOutcome outcome = ApplyRepair(bundle, front_, repair);
  ASSERT_EQ(outcome.result, RepairResult::Done) << outcome.message;
  EXPECT_FALSE(Holds(outcome.findingsAfter, c.cause));
  const Text service = TraitsOf(c.server).ServiceNameIn(bundle);
  EXPECT_EQ(ServiceController().QueryState(service), static_cast<int32_t>(scm::kRunning));
  EXPECT_TRUE(PlanFor(PlanRepairs(bundle, Diagnose(bundle, front_)), c.server).repairs.empty());
  EXPECT_TRUE(IsFile(JournalPath(bundle.root)));

  const UndoOutcome undone = UndoLastRepair(bundle);
  ASSERT_TRUE(undone.done) << undone.message;
  EXPECT_EQ(FilesUnder(root_), filesBefore);
  const auto servicesAfter = ServicesNow();
  for (const auto& [name, settings] : servicesBefore) {
    ASSERT_TRUE(servicesAfter.count(name)) << name;
    EXPECT_EQ(servicesAfter.at(name), settings) << name;
  }
  EXPECT_FALSE(UndoLastRepair(bundle).done) << "a repair is undone once";
}

INSTANTIATE_TEST_SUITE_P(EachCause, RepairApply, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The failures on the way: each leaves every file and service as it was,
// and says why.
class RepairFailure : public RepairApply {
 protected:
  void StageMovedApache() {
    Cases()[0].stage();
    bundle_ = DescribeBundle();
    filesBefore_ = FilesUnder(root_);
    const RepairPlan plan = PlanRepairs(bundle_, Diagnose(bundle_, front_));
    ASSERT_EQ(plan.repairs.size(), 1u) << TitlesOf(plan);
    repair_ = plan.repairs.front();
  }
  void ExpectNothingChanged(const RepairOutcome& outcome, RepairResult result, std::string_view says) {
    EXPECT_EQ(outcome.result, result) << outcome.message;
    EXPECT_NE(outcome.message.find(says), Text::npos) << outcome.message;
    EXPECT_EQ(FilesUnder(root_), filesBefore_);
    EXPECT_FALSE(LastUndoableRepair(bundle_).has_value());
    EXPECT_FALSE(UnfinishedRepair(bundle_).has_value());
  }
  Bundle bundle_;
  std::map<std::string, std::string> filesBefore_;
  Repair repair_;
};

TEST_F(RepairFailure, FileChangedAfterConfirmingAppliesNothingAndShowsTheNewPlan) {
  StageMovedApache();
  sim::CreateFile(kHttpdConf, Read(kHttpdConf) + "# edited\r\n");
  filesBefore_ = FilesUnder(root_);
  const RepairOutcome outcome = ApplyRepair(bundle_, front_, repair_);
  ExpectNothingChanged(outcome, RepairResult::PlanChanged, "变了");
  ASSERT_EQ(outcome.newPlan.repairs.size(), 1u);
  EXPECT_EQ(outcome.newPlan.repairs.front().files.front().before, Read(kHttpdConf));
}

TEST_F(RepairFailure, FileFaultsRollBack) {
  const struct {
    const char* name;
    std::function<void()> fault;
    const char* says;
  } faults[] = {
      {"read-only", [] { sim::SetReadOnly(kHttpdConf, true); }, "改不了"},
      {"held open", [] { sim::HoldFileOpen(kHttpdConf, true); }, "读不了"},
      {"disk full", [] { sim::SetFreeBytes(16); }, "（错误 112"},
      {"disappeared", [] { std::filesystem::remove(*sim::FindHostPath(kHttpdConf)); }, "读不了（错误 2"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    TearDown();
    SetUp();
    StageMovedApache();
    fault.fault();
    const RepairOutcome outcome = ApplyRepair(bundle_, front_, repair_);
    EXPECT_EQ(outcome.result, RepairResult::Failed) << outcome.message;
    EXPECT_NE(outcome.message.find(fault.says), Text::npos) << outcome.message;
    sim::SetReadOnly(kHttpdConf, false);
    sim::HoldFileOpen(kHttpdConf, false);
    sim::SetFreeBytes(std::nullopt);
    if (!IsFile(kHttpdConf)) sim::CreateFile(kHttpdConf, repair_.files.front().before);
    EXPECT_EQ(FilesUnder(root_), filesBefore_);
    EXPECT_FALSE(LastUndoableRepair(bundle_).has_value());
    EXPECT_FALSE(UnfinishedRepair(bundle_).has_value());
  }
}

TEST_F(RepairFailure, AnotherProgramChangingServicesAppliesNothing) {
  StageMovedApache();
  sim::HoldMachineLock(kServiceChangesLock, sim::kHeldForever);
  ExpectNothingChanged(ApplyRepair(bundle_, front_, repair_), RepairResult::Busy, "正在改动服务");
}

TEST_F(RepairFailure, WithoutAdministratorRightsNothingIsChanged) {
  StageMovedApache();
  sim::SetRights(sim::Rights::User);
  ExpectNothingChanged(ApplyRepair(bundle_, front_, repair_), RepairResult::NeedsAdministrator, "管理员");
}

TEST_F(RepairFailure, ServiceThatRefusesToStopRollsBackTheStartTypes) {
  httpServiceStops = false;
  Cases()[2].stage();  // port 80 of the HTTP driver, W3SVC running
  const Bundle bundle = DescribeBundle();
  const auto servicesBefore = ServicesNow();
  const RepairPlan plan = PlanRepairs(bundle, Diagnose(bundle, front_));
  ASSERT_EQ(plan.repairs.size(), 1u) << TitlesOf(plan);
  const RepairOutcome outcome = ApplyRepair(bundle, front_, plan.repairs.front());
  EXPECT_EQ(outcome.result, RepairResult::Failed);
  EXPECT_NE(outcome.message.find("W3SVC"), Text::npos) << outcome.message;
  EXPECT_EQ(ServicesNow(), servicesBefore);
  EXPECT_EQ(ServiceController().QueryState("W3SVC"), static_cast<int32_t>(scm::kRunning));
}

// The server stops, but the manager loses its answer to the stop: the
// stop did what was asked, so the undo goes on.
TEST_F(RepairFailure, AStopWhoseAnswerIsLostStillStopsTheServer) {
  StageMovedApache();
  ASSERT_EQ(ApplyRepair(bundle_, front_, repair_).result, RepairResult::Done);
  ASSERT_TRUE(Runs("Apache2.4"));
  stopAnswersLost = true;
  sim::ForceServiceState("Apache2.4", scm::kStopped);
  ASSERT_TRUE(ServiceController().Start("Apache2.4"));
  SleepFor(2000);
  ASSERT_TRUE(Runs("Apache2.4"));
  const UndoOutcome undone = UndoLastRepair(bundle_);
  EXPECT_TRUE(undone.done) << undone.message;
  EXPECT_EQ(FilesUnder(root_), filesBefore_);
}

TEST_F(RepairFailure, ProcessThatCannotBeEndedIsSaid) {
  Cases()[4].stage();  // the bundle's own mysqld outside its service
  sim::RefuseToEnd(4242, 5);
  const Bundle bundle = DescribeBundle();
  const RepairPlan plan = PlanRepairs(bundle, Diagnose(bundle, front_));
  ASSERT_EQ(plan.repairs.size(), 1u) << TitlesOf(plan);
  const RepairOutcome outcome = ApplyRepair(bundle, front_, plan.repairs.front());
  EXPECT_EQ(outcome.result, RepairResult::Failed);
  EXPECT_NE(outcome.message.find("结束不了"), Text::npos) << outcome.message;
}

// Two repairs within one second (the clock does not move here) are two
// entries of the journal, undone one at a time, the last first.
TEST_F(RepairFailure, TwoRepairsOfOneSecondAreUndoneOneAtATime) {
  Cases()[1].stage();  // MySQL of a moved bundle, and then its Apache too
  sim::CreateFile(kHttpdConf, "Define SRVROOT \"C:/old place/Extensions/Apache2.4.39\"\r\nServerRoot \"${SRVROOT}\"\r\n");
  apacheStarts = [] { return !Contains(kHttpdConf, "old place"); };
  InstalledAndFailed("Apache2.4");
  const Bundle bundle = DescribeBundle();
  const auto filesBefore = FilesUnder(root_);
  const RepairPlan plan = PlanRepairs(bundle, Diagnose(bundle, front_));
  ASSERT_EQ(plan.repairs.size(), 2u) << TitlesOf(plan);
  for (const Repair& repair : plan.repairs) ASSERT_EQ(ApplyRepair(bundle, front_, repair).result, RepairResult::Done);
  const Text repairedIni = Read(kMyIni);
  ASSERT_TRUE(UndoLastRepair(bundle).done);
  EXPECT_NE(Read(kMyIni), repairedIni) << "the last repair (MySQL's) is undone first";
  EXPECT_NE(FilesUnder(root_), filesBefore) << "the first stays until undone";
  ASSERT_TRUE(UndoLastRepair(bundle).done);
  EXPECT_EQ(FilesUnder(root_), filesBefore);
}

TEST_F(RepairFailure, UndoRefusesWhenAFileWasChangedAfterTheRepair) {
  StageMovedApache();
  ASSERT_EQ(ApplyRepair(bundle_, front_, repair_).result, RepairResult::Done);
  const Text edited = Read(kHttpdConf) + "# edited after the repair\r\n";
  sim::CreateFile(kHttpdConf, edited);
  const UndoOutcome undone = UndoLastRepair(bundle_);
  EXPECT_FALSE(undone.done);
  EXPECT_NE(undone.message.find(kHttpdConf), Text::npos) << undone.message;
  EXPECT_EQ(Read(kHttpdConf), edited);
}

// A repair cut off after the file was replaced: the journal has no end.
// The next start finds it; rolling back gives the file's old bytes.
TEST_F(RepairFailure, RepairCutOffHalfwayIsFoundAndRolledBack) {
  StageMovedApache();
  ASSERT_EQ(ApplyRepair(bundle_, front_, repair_).result, RepairResult::Done);
  // Make the journal's last repair look cut off: drop its end line.
  const Text journal = Read(JournalPath(bundle_.root));
  const size_t lastLine = journal.rfind("done\t");
  ASSERT_NE(lastLine, Text::npos);
  sim::CreateFile(JournalPath(bundle_.root), journal.substr(0, lastLine));
  ASSERT_TRUE(UnfinishedRepair(bundle_).has_value());
  EXPECT_FALSE(LastUndoableRepair(bundle_).has_value());
  const UndoOutcome rolledBack = RollBackUnfinished(bundle_);
  ASSERT_TRUE(rolledBack.done) << rolledBack.message;
  EXPECT_EQ(FilesUnder(root_), filesBefore_);
  EXPECT_FALSE(UnfinishedRepair(bundle_).has_value());
}

// The console's repair and undo over the same staged cause.
class RepairCommands : public ctl_test::BundleCli {
 protected:
  void TearDown() override {
    apacheStarts = nullptr;
    ctl_test::BundleCli::TearDown();
  }
};

TEST_F(RepairCommands, ShowsThePlanAppliesOnYesAndUndoes) {
  Cases()[0].stage();  // Apache of a moved bundle
  const Text staged = Read(kHttpdConf);

  const ctl_test::CliRun declined = Run({"repair"}, {"n"});
  EXPECT_EQ(declined.code, 1);
  EXPECT_NE(declined.out.find("第 2 行：Define SRVROOT \"C:/old place/Extensions/Apache2.4.39\"  →  Define SRVROOT "
                              "\"C:/vemtra_pro/Extensions/Apache2.4.39\""),
            Text::npos)
      << declined.out;
  EXPECT_NE(declined.out.find("已取消，没有改动任何东西。"), Text::npos);
  EXPECT_EQ(Read(kHttpdConf), staged);

  const ctl_test::CliRun json = Run({"repair", "--json"});
  EXPECT_EQ(json.code, 1);
  EXPECT_NE(json.out.find("\"kind\": \"relocate-bundle\", \"server\": \"apache\""), Text::npos) << json.out;
  EXPECT_EQ(Read(kHttpdConf), staged) << "--json without --yes only shows the plan";

  const ctl_test::CliRun repaired = Run({"repair", "--yes"});
  EXPECT_EQ(repaired.code, 0) << repaired.out << repaired.err;
  EXPECT_NE(repaired.out.find("已修复："), Text::npos) << repaired.out;
  EXPECT_NE(Read(kHttpdConf), staged);
  EXPECT_EQ(ServiceController().QueryState("Apache2.4"), static_cast<int32_t>(scm::kRunning));

  const ctl_test::CliRun undone = Run({"undo", "--yes"});
  EXPECT_EQ(undone.code, 0) << undone.out << undone.err;
  EXPECT_EQ(Read(kHttpdConf), staged);
  EXPECT_EQ(Run({"undo", "--yes"}).code, 1) << "nothing left to undo";
}

TEST_F(RepairCommands, WithoutAdministratorRightsSaysHowAndChangesNothing) {
  Cases()[0].stage();
  const Text staged = Read(kHttpdConf);
  sim::SetRights(sim::Rights::User);
  const ctl_test::CliRun run = Run({"repair", "--yes"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("以管理员身份运行"), Text::npos) << run.out;
  EXPECT_EQ(Read(kHttpdConf), staged);
}

TEST_F(RepairCommands, AnUnfinishedRepairIsFoundFirstAndRolledBack) {
  Cases()[0].stage();
  const Text staged = Read(kHttpdConf);
  ASSERT_EQ(Run({"repair", "--yes"}).code, 0);
  const Text journal = Read(JournalPath(kRoot));
  sim::CreateFile(JournalPath(kRoot), journal.substr(0, journal.rfind("done\t")));
  // Declines finishing it, agrees to roll it back, then declines the new plan.
  const ctl_test::CliRun run = Run({"repair"}, {"n", "y", "n"});
  EXPECT_NE(run.out.find("上次的修复没有做完"), Text::npos) << run.out;
  EXPECT_EQ(Read(kHttpdConf), staged);
}

// After Apache moved off a taken port, phpMyAdmin opens on its new one.
TEST_F(RepairCommands, PhpMyAdminOpensOnThePortApacheWasMovedTo) {
  Cases()[5].stage();  // port 80 held by an ordinary program
  Install("MySQL");
  ASSERT_TRUE(ServiceController().Start("MySQL"));
  ASSERT_EQ(Run({"repair", "--yes"}).code, 0);
  const ctl_test::CliRun opened = Run({"open-admin"});
  EXPECT_EQ(opened.code, 0) << opened.out << opened.err;
  ASSERT_FALSE(sim::OpenedUrls().empty());
  EXPECT_EQ(sim::OpenedUrls().back(), "http://localhost:8080/phpMyAdmin4.8.5/");
  EXPECT_NE(Run({"status"}).out.find("http://localhost:8080/phpMyAdmin4.8.5/"), Text::npos);
}

// The causes without a certain fix get their one next step, and no repair.
class NextSteps : public RepairApply {};

TEST_F(NextSteps, EachCauseWithoutACertainFixGetsItsStep) {
  const struct {
    const char* name;
    std::function<void()> stage;
    NextStepKind kind;
    const char* says;    // within the step's sentence
    const char* target;  // the file or address it opens; empty for advice
  } cases[] = {
      {"a syntax error opens the file at its line",
       [] {
         MakeReadingServers();
         sim::CreateFile(kHttpdConf, "ServerRoot \"" + ForwardSlashed(kApacheDir) + "\"\r\nListen 80\r\n"
                                     "Include conf/extra/missing.conf\r\n");
         apacheStarts = [] { return false; };
         InstalledAndFailed("Apache2.4");
       },
       NextStepKind::OpenFile, "httpd.conf（第 3 行）", "httpd.conf"},
      {"a missing runtime opens its download page",
       [] {
         MakeReadingServers();
         sim::CreateFile(kHttpd, pe_test::ProgramImporting({"KERNEL32.dll", "VCRUNTIME140.dll"}));
         apacheStarts = [] { return false; };
         InstalledAndFailed("Apache2.4");
       },
       NextStepKind::OpenAddress, "Visual C++", "https://learn.microsoft.com/"},
      {"damaged InnoDB files are never touched",
       [] {
         MakeReadingServers();
         MySqlLogSays("", LogLine("InnoDB: Database page corruption on disk or a failed file read of page [page id: "
                                  "space=0, page number=5]. You may have to recover from a backup.") +
                              LogLine("Aborting"));
         mySqlStarts = [] { return false; };
         InstalledAndFailed("MySQL");
       },
       NextStepKind::Advice, "本程序不会改动数据文件", ""},
      {"a 64-bit server on 32-bit Windows",
       [] {
         MakeReadingServers();
         SystemInfo info = ReadSystemInfo();
         info.windowsIs64Bit = false;
         info.system32BitFolder = info.systemFolder;
         sim::SetSystemInfo(info);
         apacheStarts = [] { return false; };
         InstalledAndFailed("Apache2.4");
       },
       NextStepKind::Advice, "32位", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.stage();
    const Bundle bundle = DescribeBundle();
    const auto filesBefore = FilesUnder(root_);
    const RepairPlan plan = PlanRepairs(bundle, Diagnose(bundle, front_));
    EXPECT_TRUE(plan.repairs.empty()) << TitlesOf(plan);
    const auto step = std::find_if(plan.nextSteps.begin(), plan.nextSteps.end(),
                                   [&](const NextStep& s) { return s.kind == c.kind; });
    ASSERT_NE(step, plan.nextSteps.end()) << TitlesOf(plan);
    EXPECT_NE(step->title.find(c.says), Text::npos) << sim::GbkToUtf8(step->title);
    EXPECT_NE(step->target.find(c.target), Text::npos) << step->target;
    EXPECT_EQ(FilesUnder(root_), filesBefore);
  }
}

}  // namespace
