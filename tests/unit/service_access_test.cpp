// What each ServiceController operation asks of the service manager: the
// access it opens the manager and the services with, and how often it lets
// pending window events run. Read from the simulated manager's log of opens,
// so a mask that asks for too much (and fails for an ordinary user) or a
// dispatch that went missing shows here, where the real manager under Wine
// grants everything.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"

namespace {

constexpr char kProgram[] = "C:\\svc.exe";
constexpr char kTarget[] = "Target";
constexpr char kDependent[] = "Dependent";
constexpr char kOther[] = "Other";
constexpr char kFresh[] = "Fresh";
constexpr char kMissing[] = "Missing";

using Operation = std::function<void(ServiceController&, const Text& name)>;

struct AccessCase {
  const char* operation;
  Operation run;
  const char* target;        // the service the operation names
  uint32_t managerAccess;    // the first open of the manager
  uint32_t targetAccess;     // the first open of the target; 0: the target is not opened by name first
  uint32_t listedAccess;     // the first open of each listed service; 0: nothing is listed
  int dispatchesOnSuccess;   // ProcessEvents calls in the world below
  int dispatchesOnFailure;   // with a missing target, or for a listing without rights
};

constexpr uint32_t kGR = scm::kGenericRead;
constexpr uint32_t kAll = scm::kManagerAllAccess;
constexpr uint32_t kSvcAll = scm::kServiceAllAccess;
constexpr uint32_t kQueryConfig = scm::kServiceQueryConfig;
constexpr uint32_t kDeleteAccess = scm::kServiceStart | scm::kServiceStop | scm::kDelete;
constexpr uint32_t kDependentsAccess =
    scm::kServiceStop | scm::kServiceEnumerateDependents | scm::kServiceQueryStatus;
constexpr uint32_t kDependentStopAccess = scm::kServiceStop | scm::kServiceQueryStatus;

// Every service of the world below is listed, and Dependent waits 500 ms
// to stop, reporting a wait hint of 100 ms: StopDependents sleeps four
// times and dispatches after each sleep that leaves it still stopping.
constexpr int kListedServices = 3;
constexpr int kStopDependentsWaits = 4;

const std::vector<AccessCase>& Cases() {
  static const std::vector<AccessCase> cases = {
      {"QueryState", [](ServiceController& s, const Text& n) { s.QueryState(n); }, kTarget, kGR, kGR, 0, 0, 0},
      {"GetServiceType", [](ServiceController& s, const Text& n) { s.GetServiceType(n); }, kTarget, kGR, kGR, 0, 0,
       0},
      {"GetDescription", [](ServiceController& s, const Text& n) { s.GetDescription(n); }, kTarget, kGR,
       kQueryConfig, 0, 0, 0},
      {"SetDescription", [](ServiceController& s, const Text& n) { s.SetDescription(n, "说明"); }, kTarget,
       scm::kGenericExecute, scm::kServiceChangeConfig, 0, 0, 0},
      {"GetDisplayName", [](ServiceController& s, const Text& n) { s.GetDisplayName(n); }, kTarget, kGR, 0, 0, 0, 0},
      {"GetKeyName", [](ServiceController& s, const Text& n) { s.GetKeyName(n + " 显示名"); }, kTarget, kGR, 0, 0,
       0, 0},
      // Creating asks full access for the new service, then sets its description.
      {"Create", [](ServiceController& s, const Text& n) { s.Create(n, n + " 显示名", kProgram, "说明"); }, kFresh,
       kAll, kSvcAll, 0, 0, 0},
      {"Delete", [](ServiceController& s, const Text& n) { s.Delete(n); }, kTarget, kAll, kDeleteAccess, 0, 0, 0},
      {"Start", [](ServiceController& s, const Text& n) { s.Start(n); }, kOther, kAll, scm::kServiceStart, 0, 0, 0},
      {"Stop", [](ServiceController& s, const Text& n) { s.Stop(n); }, kDependent, scm::kManagerConnect,
       scm::kServiceStop, 0, 0, 0},
      {"Pause", [](ServiceController& s, const Text& n) { s.Pause(n); }, kTarget, kAll, kSvcAll, 0, 0, 0},
      {"Resume", [](ServiceController& s, const Text& n) { s.Resume(n); }, kTarget, kAll, kSvcAll, 0, 0, 0},
      {"Exists", [](ServiceController& s, const Text& n) { s.Exists(n); }, kTarget, kGR, kGR, 0, 0, 0},
      {"SetStartType", [](ServiceController& s, const Text& n) { s.SetStartType(n, 2); }, kTarget, kAll, kSvcAll, 0,
       0, 0},
      {"GetStartTypeCode", [](ServiceController& s, const Text& n) { s.GetStartTypeCode(n); }, kTarget, kGR,
       kQueryConfig, 0, 1, 0},
      {"GetBinaryPath", [](ServiceController& s, const Text& n) { s.GetBinaryPath(n); }, kTarget, kGR, kQueryConfig,
       0, 0, 0},
      {"SetBinaryPath", [](ServiceController& s, const Text& n) { s.SetBinaryPath(n, "C:\\svc.exe -x"); }, kTarget,
       kAll, kSvcAll, 0, 0, 0},
      {"GetAccountName", [](ServiceController& s, const Text& n) { s.GetAccountName(n); }, kTarget, kGR,
       kQueryConfig, 0, 1, 0},
      {"EnumerateServices",
       [](ServiceController& s, const Text&) {
         std::vector<ServiceRecord> records;
         s.EnumerateServices(3, records);
       },
       nullptr, kAll, 0, kSvcAll, kListedServices, 0},
      {"CountServices", [](ServiceController& s, const Text&) { s.CountServices(); }, nullptr, kGR, 0, 0, 0, 0},
      {"FindServiceRecord",
       [](ServiceController& s, const Text&) {
         ServiceRecordEx record;
         s.FindServiceRecord(kTarget, 3, record);
       },
       nullptr, kGR, 0, kSvcAll, 0, 0},
      {"EnumerateServicesEx",
       [](ServiceController& s, const Text&) {
         std::vector<ServiceRecordEx> records;
         s.EnumerateServicesEx(3, records);
       },
       nullptr, kGR, 0, kSvcAll, 0, 0},
      {"EnumerateDependents",
       [](ServiceController& s, const Text& n) {
         std::vector<ServiceRecord> records;
         s.EnumerateDependents(n, records);
       },
       kTarget, kAll, kDependentsAccess, kGR, 1, 0},
      {"StopDependents", [](ServiceController& s, const Text& n) { s.StopDependents(n); }, kTarget, kGR,
       kDependentsAccess, kDependentStopAccess, kStopDependentsWaits, 0},
      // Restart opens for its stop first.
      {"Restart", [](ServiceController& s, const Text& n) { s.Restart(n); }, kDependent, scm::kManagerConnect,
       scm::kServiceStop, 0, 0, 0},
      {"StateName", [](ServiceController& s, const Text&) { s.StateName(4); }, nullptr, 0, 0, 0, 0, 0},
  };
  return cases;
}

class ServiceAccess : public ::testing::TestWithParam<AccessCase> {
 protected:
  void SetUp() override {
    sim::ResetServiceManager();
    sim::ResetSystem();
    // Target runs with Dependent running on it; Other is stopped.
    sim::RegisterServiceProgram(kProgram, [](const Text& binaryPath) {
      sim::ServiceBehaviour behaviour;
      if (binaryPath.find("--slow-stop") != Text::npos) {
        behaviour.stopDelayMs = 500;
        behaviour.waitHint = 100;
      }
      return behaviour;
    });
    ServiceController services;
    ASSERT_TRUE(services.Create(kTarget, Text(kTarget) + " 显示名", kProgram));
    ASSERT_TRUE(services.Create(kDependent, Text(kDependent) + " 显示名", Text(kProgram) + " --slow-stop", "", false,
                                std::nullopt, std::nullopt, Text(kTarget) + '\0'));
    ASSERT_TRUE(services.Create(kOther, Text(kOther) + " 显示名", kProgram));
    ASSERT_TRUE(services.Start(kTarget));
    ASSERT_TRUE(services.Start(kDependent));
  }

  void TearDown() override {
    sim::ResetServiceManager();
    sim::ResetSystem();
  }

  // Runs the operation and gives the opens it made.
  std::vector<sim::Open> OpensOf(const AccessCase& c, const Text& name) {
    const size_t before = sim::Opens().size();
    ServiceController services;
    c.run(services, name);
    return std::vector<sim::Open>(sim::Opens().begin() + static_cast<std::ptrdiff_t>(before), sim::Opens().end());
  }

  static const sim::Open* FirstOpenOf(const std::vector<sim::Open>& opens, const Text& service) {
    for (const sim::Open& open : opens) {
      if (!open.service.empty() && open.service == service) return &open;
    }
    return nullptr;
  }

  static std::set<Text> ListedNames(const AccessCase& c) {
    if (Text(c.operation).find("Dependent") != Text::npos) return {kDependent};
    return {kTarget, kDependent, kOther};
  }
};

TEST_P(ServiceAccess, AsksItsAccessAndDispatchesAsDocumented) {
  const AccessCase& c = GetParam();
  const int dispatchesBefore = sim::ProcessEventsCalls();
  const std::vector<sim::Open> opens = OpensOf(c, c.target ? c.target : "");
  EXPECT_EQ(sim::ProcessEventsCalls() - dispatchesBefore, c.dispatchesOnSuccess) << "dispatches";
  EXPECT_EQ(sim::OpenHandleCount(), 0) << "every handle is closed again";

  if (c.managerAccess == 0) {
    EXPECT_TRUE(opens.empty());
    return;
  }
  ASSERT_FALSE(opens.empty());
  EXPECT_TRUE(opens.front().service.empty()) << "the manager is opened first";
  EXPECT_EQ(opens.front().access, c.managerAccess) << "manager access";
  if (c.targetAccess != 0) {
    const sim::Open* target = FirstOpenOf(opens, c.target);
    ASSERT_NE(target, nullptr) << "the target is opened";
    EXPECT_EQ(target->access, c.targetAccess) << "access to the target";
  }
  if (c.listedAccess != 0) {
    for (const Text& listed : ListedNames(c)) {
      if (c.target && listed == c.target) continue;
      const sim::Open* open = FirstOpenOf(opens, listed);
      ASSERT_NE(open, nullptr) << listed << " is opened";
      EXPECT_EQ(open->access, c.listedAccess) << "access to " << listed;
    }
  }
  if (c.targetAccess == 0 && c.listedAccess == 0) {
    for (const sim::Open& open : opens) EXPECT_TRUE(open.service.empty()) << "no service is opened: " << open.service;
  }
}

TEST_P(ServiceAccess, FailureDispatchesAsDocumented) {
  const AccessCase& c = GetParam();
  // A named operation fails on a missing service (Create on one that
  // exists); a listing fails when the manager cannot be opened.
  Text name = c.target == nullptr ? "" : Text(c.target) == kFresh ? kTarget : kMissing;
  if (c.target == nullptr) sim::SetRights(sim::Rights::None);
  const int dispatchesBefore = sim::ProcessEventsCalls();
  ServiceController services;
  c.run(services, name);
  EXPECT_EQ(sim::ProcessEventsCalls() - dispatchesBefore, c.dispatchesOnFailure) << "dispatches";
  EXPECT_EQ(sim::OpenHandleCount(), 0) << "every handle is closed again";
}

std::string CaseName(const ::testing::TestParamInfo<AccessCase>& info) { return info.param.operation; }
void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.operation; }

INSTANTIATE_TEST_SUITE_P(Operations, ServiceAccess, ::testing::ValuesIn(Cases()), CaseName);

// An ordinary user whom one service allows to be stopped: the stop needs
// only connect access to the manager, so it works; what needs the
// manager's full access does not.
TEST(ServiceAccessForUsers, AUserAllowedToStopAServiceStopsItAndChangesNothingElse) {
  sim::ResetServiceManager();
  sim::ResetSystem();
  sim::RegisterServiceProgram(kProgram, [](const Text&) { return sim::ServiceBehaviour(); });
  ServiceController services;
  ASSERT_TRUE(services.Create(kTarget, kTarget, kProgram));
  ASSERT_TRUE(services.Start(kTarget));
  sim::SetRights(sim::Rights::User);
  sim::GrantServiceAccess(kTarget, scm::kServiceStart | scm::kServiceStop);

  EXPECT_EQ(services.QueryState(kTarget), 4);
  EXPECT_TRUE(services.Stop(kTarget));
  EXPECT_EQ(services.QueryState(kTarget), 1);
  EXPECT_FALSE(services.Start(kTarget)) << "starting asks the manager's full access";
  EXPECT_FALSE(services.Delete(kTarget));
  EXPECT_TRUE(services.Exists(kTarget));
  sim::ResetServiceManager();
}

}  // namespace
