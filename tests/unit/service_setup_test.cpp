// The auto-start, the removal, the running states and the admin address as
// the bundle's decisions: on plain Bundle values, with fake installers on
// the simulated machine and no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "bundle/service_setup.h"
#include "fake_servers.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "simulated_machine.h"
#include "support/system.h"
#include "svcctl/scm.h"

namespace {

using namespace shipped;

// The shipped bundle as detection describes it.
Bundle ShippedBundle() {
  Bundle bundle;
  bundle.root = kRoot;
  bundle.generation = Generation::From8;
  bundle.apacheDir = kApacheDir;
  bundle.mySqlDir = kMySqlDir;
  bundle.apacheServiceName = kApacheServiceName;
  return bundle;
}

// Each step as the progress observer hears of it, with its service.
class StepLog : public SetupProgress {
 public:
  std::vector<std::pair<Text, Text>> steps;

  void InstallerStarting(const Text& service, const Text& commandLine) override {
    steps.emplace_back(service, "installer " + commandLine);
  }
  void InstallerEnded(const Text& service, bool started) override {
    steps.emplace_back(service, started ? "installer ended" : "installer did not start");
  }
  void StartRequested(const Text& service, const CallResult& accepted) override {
    steps.emplace_back(service, accepted ? "start" : "start refused");
  }
  void StartTypeChanged(const Text& service, const CallResult& accepted) override {
    steps.emplace_back(service, accepted ? "automatic" : "automatic refused");
  }
};

class ServiceSetupTest : public SimulatedMachine {
 protected:
  // The requests that reached the manager from the `first` one on.
  static std::vector<std::pair<Text, Text>> RequestsFrom(size_t first) {
    std::vector<std::pair<Text, Text>> requests;
    for (size_t i = first; i < sim::Requests().size(); ++i) {
      requests.emplace_back(sim::Requests()[i].service, sim::Requests()[i].what);
    }
    return requests;
  }

  static uint32_t StateOf(const Text& service) {
    auto found = sim::FindService(service);
    return found ? found->state : 0;
  }

  ServiceController services_;
};

TEST(InstallerCommandLines, QuoteTheProgramAndKeepTheArguments) {
  struct Case {
    Text dir;
    ServerInstaller installer;
    Text expected;
  };
  const Case cases[] = {
      {"D:\\web\\Extensions\\Apache2.4.39", kApacheInstaller,
       "\"D:\\web\\Extensions\\Apache2.4.39\\bin\\httpd.exe\" -k install"},
      {"D:\\web dir\\Extensions\\mysql5.7.26", kMySqlInstaller,
       "\"D:\\web dir\\Extensions\\mysql5.7.26\\bin\\mysqld.exe\"  install"},
      {"D:\\a&b (%OS%)\\運", kApacheInstaller, "\"D:\\a&b (%OS%)\\運\\bin\\httpd.exe\" -k install"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallerCommandLine(c.dir, c.installer), c.expected);
}

// How both services stand before the auto-start, and what it does to each.
struct AutoStartCase {
  const char* what;
  void (*arrange)();
  std::vector<Text> stepsOfEach;  // Apache's, then the same for MySQL
  std::vector<Text> requestsOfEach;
  uint32_t endState;   // of each service; 0: missing
  uint32_t startType;  // of each service afterwards (the installers register on demand); 0: missing
  bool bothRegistered;
};

const AutoStartCase kAutoStartCases[] = {
    {"missing: installed and started",
     [] { MakeInstallableBundle(); },
     {"installer", "installer ended", "start"},
     {"start"},
     scm::kRunning,
     scm::kDemandStart,  // it runs: left as the installer registered it
     true},
    {"missing and still starting: made automatic and asked again",
     [] {
       sim::ServiceBehaviour slow;
       slow.startDelayMs = 1500;
       MakeInstallableBundle(slow, slow);
     },
     {"installer", "installer ended", "start", "automatic", "start refused"},
     {"start", "config", "start"},
     scm::kStartPending,
     scm::kAutoStart,
     true},
    {"registered and stopped: made automatic and started",
     [] { MakeRegisteredBundle(); },
     {"automatic", "start"},
     {"config", "start"},
     scm::kRunning,
     scm::kAutoStart,
     true},
    {"running: nothing is done",
     [] { MakeRunningBundle(); },
     {},
     {},
     scm::kRunning,
     scm::kDemandStart,
     true},
    {"registered and will not start",
     [] {
       sim::ServiceBehaviour broken;
       broken.failsToStart = true;
       MakeRegisteredBundle(broken, broken);
     },
     {"automatic", "start refused"},
     {"config", "start"},
     scm::kStopped,
     scm::kAutoStart,
     true},
    {"an installer that registers nothing",
     [] {
       sim::CreateDirectories(kApacheDir + "\\bin");
       sim::CreateDirectories(kMySqlDir + "\\bin");
       sim::RegisterProgram(kHttpd, [](const Text&) {});
       sim::RegisterProgram(kMysqld, [](const Text&) {});
     },
     {"installer", "installer ended", "start refused", "automatic refused", "start refused"},
     {},
     0,
     0,
     false},
    {"no installer program",
     [] {},
     {"installer", "installer did not start", "start refused", "automatic refused", "start refused"},
     {},
     0,
     0,
     false},
};

class AutoStartSteps : public ServiceSetupTest, public ::testing::WithParamInterface<AutoStartCase> {};

TEST_P(AutoStartSteps, InstallOnlyWhatIsMissingStartAndMakeAutomaticWhatDoesNotRun) {
  const AutoStartCase& c = GetParam();
  SCOPED_TRACE(c.what);
  c.arrange();
  const size_t runsBefore = sim::ProgramRuns().size();
  const size_t triedBefore = sim::CommandLinesTried().size();
  const size_t requestsBefore = sim::Requests().size();
  StepLog log;
  const AutoStartOutcome outcome = AutoStartServices(services_, ShippedBundle(), &log);

  // Apache's steps first, then MySQL's, each to its end; the installers
  // tried are those the steps name.
  const bool installs = std::count(c.stepsOfEach.begin(), c.stepsOfEach.end(), "installer") > 0;
  const std::pair<Text, Text> installers[] = {{kApacheServiceName, InstallerCommandLine(kApacheDir, kApacheInstaller)},
                                              {kMySqlServiceName, InstallerCommandLine(kMySqlDir, kMySqlInstaller)}};
  std::vector<std::pair<Text, Text>> expectedSteps;
  std::vector<std::pair<Text, Text>> expectedRequests;
  std::vector<Text> expectedTried;
  for (const auto& [service, installer] : installers) {
    for (const Text& step : c.stepsOfEach) {
      expectedSteps.emplace_back(service, step == "installer" ? "installer " + installer : step);
    }
    for (const Text& request : c.requestsOfEach) expectedRequests.emplace_back(service, request);
    if (installs) expectedTried.push_back(installer);
  }
  EXPECT_EQ(log.steps, expectedSteps);
  EXPECT_EQ(RequestsFrom(requestsBefore), expectedRequests);
  const std::vector<Text> tried(sim::CommandLinesTried().begin() + static_cast<std::ptrdiff_t>(triedBefore),
                                sim::CommandLinesTried().end());
  EXPECT_EQ(tried, expectedTried);

  // Each installer that started ran hidden and was waited for.
  for (size_t i = runsBefore; i < sim::ProgramRuns().size(); ++i) {
    EXPECT_TRUE(sim::ProgramRuns()[i].wait);
    EXPECT_EQ(sim::ProgramRuns()[i].showMode, kShowHidden);
  }

  for (const char* service : {kApacheServiceName, kMySqlServiceName}) {
    const std::optional<sim::ServiceSnapshot> found = sim::FindService(service);
    EXPECT_EQ(found ? found->state : 0, c.endState) << service;
    EXPECT_EQ(found ? found->startType : 0, c.startType) << service;
  }
  EXPECT_EQ(outcome.bothRegistered, c.bothRegistered);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoStartSteps, ::testing::ValuesIn(kAutoStartCases));

TEST_F(ServiceSetupTest, TheOutcomeSaysWhatEachStepGave) {
  sim::ServiceBehaviour slow;
  slow.startDelayMs = 1500;
  sim::ServiceBehaviour broken;
  broken.failsToStart = true;
  MakeInstallableBundle(slow, broken);
  const AutoStartOutcome outcome = AutoStartServices(services_, ShippedBundle());

  ASSERT_TRUE(outcome.apache.has_value());
  const ServiceSetup& apache = *outcome.apache;
  EXPECT_EQ(apache.service, "Apache2.4");
  EXPECT_FALSE(apache.wasRegistered);
  EXPECT_EQ(apache.installerCommandLine, "\"" + kHttpd + "\" -k install");
  EXPECT_TRUE(apache.installerStarted);
  EXPECT_EQ(apache.startRequests, 2);
  EXPECT_TRUE(apache.startAccepted);  // the first request was
  EXPECT_EQ(apache.startRefusal, scm::kErrorServiceAlreadyRunning);  // the second was refused: it was starting
  EXPECT_TRUE(apache.startTypeRequested);
  EXPECT_TRUE(apache.startTypeAccepted);

  const ServiceSetup& mySql = outcome.mySql;
  EXPECT_EQ(mySql.service, "MySQL");
  EXPECT_EQ(mySql.installerCommandLine, "\"" + kMysqld + "\"  install");
  EXPECT_EQ(mySql.startRequests, 2);
  EXPECT_FALSE(mySql.startAccepted);
  EXPECT_EQ(mySql.startRefusal, scm::kErrorServiceRequestTimeout);
  EXPECT_TRUE(mySql.startTypeAccepted);
  EXPECT_TRUE(outcome.bothRegistered);

  // Once Apache runs, a second auto-start asks nothing of it.
  SleepFor(1500);
  const AutoStartOutcome again = AutoStartServices(services_, ShippedBundle());
  ASSERT_TRUE(again.apache.has_value());
  EXPECT_TRUE(again.apache->wasRegistered);
  EXPECT_EQ(again.apache->installerCommandLine, "");
  EXPECT_EQ(again.apache->startRequests, 0);
  EXPECT_FALSE(again.apache->startTypeRequested);
  EXPECT_TRUE(again.mySql.wasRegistered);
  EXPECT_EQ(again.mySql.startRequests, 1);  // after the start type, as it still does not run
}

TEST_F(ServiceSetupTest, AnEmptyDirectoryRunsNoInstallerButTheStepsGoOn) {
  MakeInstallableBundle();
  sim::RegisterProgram("C:\\bin\\httpd.exe", [](const Text&) { ADD_FAILURE() << "ran the drive root's httpd.exe"; });
  sim::RegisterProgram("C:\\bin\\mysqld.exe", [](const Text&) { ADD_FAILURE() << "ran the drive root's mysqld.exe"; });
  Bundle bundle = ShippedBundle();
  bundle.apacheDir.clear();
  bundle.mySqlDir.clear();
  StepLog log;
  const AutoStartOutcome outcome = AutoStartServices(services_, bundle, &log);
  EXPECT_TRUE(sim::CommandLinesTried().empty());
  EXPECT_EQ(outcome.mySql.installerCommandLine, "");
  EXPECT_EQ(log.steps, (std::vector<std::pair<Text, Text>>{{"Apache2.4", "start refused"},
                                                           {"Apache2.4", "automatic refused"},
                                                           {"Apache2.4", "start refused"},
                                                           {"MySQL", "start refused"},
                                                           {"MySQL", "automatic refused"},
                                                           {"MySQL", "start refused"}}));
  EXPECT_EQ(outcome.mySql.startRefusal, scm::kErrorServiceDoesNotExist);
  EXPECT_FALSE(ServiceController().Exists("MySQL"));
  EXPECT_FALSE(outcome.bothRegistered);
}

TEST_F(ServiceSetupTest, WithoutAGenerationApacheIsLeftOut) {
  MakeInstallableBundle();
  Bundle bundle = ShippedBundle();
  bundle.generation = Generation::Unknown;
  bundle.apacheServiceName.clear();
  const AutoStartOutcome outcome = AutoStartServices(services_, bundle);
  EXPECT_FALSE(outcome.apache.has_value());
  ASSERT_EQ(sim::ProgramRuns().size(), 1u);
  EXPECT_EQ(sim::ProgramRuns()[0].commandLine, InstallerCommandLine(kMySqlDir, kMySqlInstaller));
  EXPECT_EQ(StateOf("MySQL"), scm::kRunning);
  EXPECT_FALSE(ServiceController().Exists("Apache2.4"));
  EXPECT_FALSE(outcome.bothRegistered);  // Apache has no name to exist under
}

TEST_F(ServiceSetupTest, AGenerationWithoutApachesNameRunsItsInstallerButAsksNothingOfIt) {
  MakeInstallableBundle();
  Bundle bundle = ShippedBundle();
  bundle.apacheServiceName.clear();  // a generation chosen after no layout was found
  const size_t requestsBefore = sim::Requests().size();
  const AutoStartOutcome outcome = AutoStartServices(services_, bundle);
  EXPECT_EQ(sim::ProgramRuns().size(), 2u);  // Exists("") is false
  EXPECT_TRUE(ServiceController().Exists("Apache2.4"));
  ASSERT_TRUE(outcome.apache.has_value());
  EXPECT_FALSE(outcome.apache->startAccepted);  // every call on the empty name fails
  EXPECT_EQ(RequestsFrom(requestsBefore), (std::vector<std::pair<Text, Text>>{{"MySQL", "start"}}));
  EXPECT_FALSE(outcome.bothRegistered);
}

TEST_F(ServiceSetupTest, RemovalStopsThenDeletesApacheThenMySql) {
  MakeRunningBundle();
  const size_t requestsBefore = sim::Requests().size();
  const RemovalOutcome outcome = RemoveServices(services_, ShippedBundle());
  EXPECT_EQ(RequestsFrom(requestsBefore), (std::vector<std::pair<Text, Text>>{{"Apache2.4", "stop"},
                                                                              {"Apache2.4", "delete"},
                                                                              {"MySQL", "stop"},
                                                                              {"MySQL", "delete"}}));
  EXPECT_TRUE(outcome.apache.gone);
  EXPECT_TRUE(outcome.mySql.gone);
  EXPECT_FALSE(ServiceController().Exists("Apache2.4"));
  EXPECT_FALSE(ServiceController().Exists("MySQL"));
}

TEST_F(ServiceSetupTest, AServiceStillStoppingIsNotGoneYet) {
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 3000;
  MakeRunningBundle({}, slowStop);
  const RemovalOutcome outcome = RemoveServices(services_, ShippedBundle());
  EXPECT_TRUE(outcome.apache.gone);
  EXPECT_FALSE(outcome.mySql.gone);  // marked for deletion, still stopping
  EXPECT_TRUE(sim::FindService("MySQL")->markedForDelete);
  SleepFor(3000);
  EXPECT_FALSE(ServiceController().Exists("MySQL"));
}

TEST_F(ServiceSetupTest, RemovalWithoutApachesNameLeavesApacheAlone) {
  MakeRunningBundle();
  Bundle bundle = ShippedBundle();
  bundle.apacheServiceName.clear();
  const size_t requestsBefore = sim::Requests().size();
  const RemovalOutcome outcome = RemoveServices(services_, bundle);
  EXPECT_TRUE(outcome.apache.gone);  // nothing exists under the empty name
  EXPECT_TRUE(outcome.mySql.gone);
  EXPECT_EQ(StateOf("Apache2.4"), scm::kRunning);
  EXPECT_EQ(RequestsFrom(requestsBefore), (std::vector<std::pair<Text, Text>>{{"MySQL", "stop"}, {"MySQL", "delete"}}));
}

TEST_F(ServiceSetupTest, RemovalOfNothingInstalledFindsBothGone) {
  const RemovalOutcome outcome = RemoveServices(services_, ShippedBundle());
  EXPECT_TRUE(outcome.apache.gone);
  EXPECT_TRUE(outcome.mySql.gone);
  EXPECT_TRUE(sim::Requests().empty());
}

TEST_F(ServiceSetupTest, OnlyTheRunningStateCountsAsRunningAndApacheNeedsItsName) {
  MakeRunningBundle();
  for (uint32_t state : {scm::kStartPending, scm::kStopPending, scm::kContinuePending, scm::kPausePending,
                         scm::kPaused, scm::kStopped}) {
    sim::ForceServiceState("MySQL", state);
    const RunningStates running = ReadRunningStates(services_, ShippedBundle());
    EXPECT_TRUE(running.apache) << state;
    EXPECT_FALSE(running.mySql) << state;
  }
  sim::ForceServiceState("MySQL", scm::kRunning);
  EXPECT_TRUE(ReadRunningStates(services_, ShippedBundle()).Both());
  Bundle unnamed = ShippedBundle();
  unnamed.apacheServiceName.clear();
  const RunningStates running = ReadRunningStates(services_, unnamed);
  EXPECT_FALSE(running.apache);
  EXPECT_TRUE(running.mySql);
}

struct AdminCase {
  Generation generation;
  bool apacheRuns;
  bool mySqlRuns;
  const char* expected;  // empty: nothing to open
};

const AdminCase kAdminCases[] = {
    {Generation::From8, true, true, "http://localhost/phpMyAdmin4.8.5/"},
    {Generation::Before8, true, true, "http://localhost/phpMyAdmin/"},
    {Generation::Unknown, true, true, ""},
    {Generation::From8, false, true, ""},
    {Generation::From8, true, false, ""},
    {Generation::Before8, false, true, ""},
    {Generation::Before8, true, false, ""},
    {Generation::Before8, false, false, ""},
};

TEST(AdminAddress, IsThatOfTheGenerationOnlyWhileBothRun) {
  for (const AdminCase& c : kAdminCases) {
    Bundle bundle;
    bundle.generation = c.generation;
    EXPECT_EQ(AdminAddressToOpen(bundle, RunningStates{c.apacheRuns, c.mySqlRuns}), c.expected)
        << GenerationName(c.generation) << c.apacheRuns << c.mySqlRuns;
  }
}

}  // namespace
