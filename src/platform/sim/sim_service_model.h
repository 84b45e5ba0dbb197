// The simulated service manager's state and its rules: the services with
// their pending phases on the virtual clock, the handles, deletion, start
// with dependencies and the error codes of the real manager. The seam
// (sim_scm_seam.cpp) and the test controls (sim_scm.cpp) work on it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/sim/sim_scm.h"
#include "support/text.h"
#include "svcctl/scm.h"

namespace sim::model {

constexpr uint32_t kErrorServiceDependencyFail = 1068;
constexpr uint32_t kErrorServiceDependencyDeleted = 1075;
// An empty text reaches the manager as a null pointer, which it refuses
// with this code before anything else.
constexpr uint32_t kErrorInvalidAddress = scm::kErrorInvalidAddress;
constexpr size_t kMaxNameLength = 256;

struct Service {
  Text name;
  Text displayName;
  Text description;
  Text binaryPath;
  Text account;
  Text loadOrderGroup;
  std::vector<Text> dependencies;
  uint32_t serviceType = 0;
  uint32_t startType = 0;
  uint32_t errorControl = 0;
  uint32_t state = scm::kStopped;
  uint32_t nextState = 0;
  uint32_t nextExitCode = 0;  // reported once the pending phase ends
  uint32_t nextServiceExitCode = 0;
  uint64_t pendingUntil = 0;  // 0: the state stays until something changes it
  uint32_t waitHint = 0;
  uint32_t processId = 0;
  uint32_t win32ExitCode = scm::kErrorServiceNeverStarted;  // until its first start
  uint32_t serviceSpecificExitCode = 0;
  ServiceBehaviour behaviour;
  bool markedForDelete = false;
  int openHandles = 0;
};

struct HandleData {
  std::shared_ptr<Service> service;  // empty for a manager handle
  uint32_t granted = 0;
};

struct Manager {
  std::vector<std::shared_ptr<Service>> services;
  std::set<HandleData*> handles;
  std::vector<std::pair<Text, ServiceProgram>> programs;
  std::vector<std::pair<Text, uint32_t>> refusedRights;
  std::vector<std::pair<Text, uint32_t>> grantedRights;
  std::vector<Request> requests;
  std::vector<Open> opens;
  Rights rights = Rights::Administrator;
  uint32_t unreachable = 0;  // when not 0, every open of the manager fails with it
  uint64_t callCost = 0;
  uint32_t nextProcessId = 1000;
};

// The one manager of the process.
Manager& TheManager();

// A call refused with the manager's error code (or the empty handle that
// keeps it).
CallResult Fail(uint32_t error);
scm::Handle FailHandle(uint32_t error);

// Every call to the manager takes its (configurable) share of virtual time.
void Call();

// A service marked for deletion goes once it has stopped and its last
// handle is closed.
void RemoveIfDone(const std::shared_ptr<Service>& service);
// Ends a pending phase whose time has come.
void Refresh(Service& service);
void RefreshAll();
// The service of that name as the manager holds it now: a service whose
// deletion has completed in the meantime is gone.
std::shared_ptr<Service> Lookup(const Text& name);
bool SameName(const Text& a, const Text& b);

// The handle's data when it is a live handle of the kind wanted.
HandleData* ValidHandle(const scm::Handle& handle, bool wantManager);
// The service behind a handle that holds `needed`; null otherwise, with
// the refusal in `refused`.
Service* ServiceFor(const scm::Handle& handle, uint32_t needed, CallResult& refused);
// A control or start the service received, for the tests.
void Record(const Service& service, const char* what);

scm::Status StatusOf(const Service& service);
scm::Entry EntryOf(const Service& service);

bool IsValidName(const Text& name);
// Why a name cannot name a service at all, or 0. A name too long to exist
// is no error of its own: looking it up finds nothing.
uint32_t NameError(const Text& name);
bool IsValidServiceType(uint32_t type);
bool IsValidStartType(uint32_t startType, uint32_t serviceType);

std::vector<Text> SplitDependencies(const Text& list);
Text JoinDependencies(const std::vector<Text>& names);
// Dependents at every depth, each listed before the services it depends on.
void CollectDependents(const Service& service, std::vector<std::shared_ptr<Service>>& out,
                       std::set<const Service*>& visited);
bool HasActiveDependents(const Service& service);
bool MatchesStateFilter(uint32_t state, uint32_t filter);

// Enters `finalState` with the exit codes given, after `delay` in
// `pendingState` when there is a delay.
void EnterState(Service& service, uint32_t pendingState, uint32_t finalState, uint64_t delay, uint32_t exitCode = 0,
                uint32_t serviceExitCode = 0);
// Starts the service and what it depends on, as its program behaves.
CallResult StartNow(Service& service, int depth);

scm::Listing ListServices(const scm::Handle& manager, uint32_t serviceType, uint32_t stateFilter);

}  // namespace sim::model
