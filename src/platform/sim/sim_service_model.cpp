#include "platform/sim/sim_service_model.h"

#include <algorithm>

#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_system.h"

namespace sim::model {

CallResult StartDependencies(Service& service, int depth);

Manager& TheManager() {
  static Manager manager;
  return manager;
}

bool SameName(const Text& a, const Text& b) { return ToUpper(a) == ToUpper(b); }

CallResult Fail(uint32_t error) { return CallResult::Failure(error); }

scm::Handle FailHandle(uint32_t error) { return scm::Handle::Failed(error); }

// Every call to the manager takes its (configurable) share of virtual time.
void Call() { AdvanceClock(TheManager().callCost); }

void RemoveIfDone(const std::shared_ptr<Service>& service) {
  if (service->markedForDelete && service->state == scm::kStopped && service->openHandles == 0) {
    auto& services = TheManager().services;
    services.erase(std::remove(services.begin(), services.end(), service), services.end());
  }
}

// Ends a pending phase whose time has come.
void Refresh(Service& service) {
  if (service.pendingUntil != 0 && Now() >= service.pendingUntil) {
    service.state = service.nextState;
    service.pendingUntil = 0;
    service.waitHint = 0;
    if (service.state == scm::kStopped) service.processId = 0;
    service.win32ExitCode = service.nextExitCode;
    service.serviceSpecificExitCode = service.nextServiceExitCode;
  }
}

void RefreshAll() {
  std::vector<std::shared_ptr<Service>> services = TheManager().services;
  for (const auto& service : services) {
    Refresh(*service);
    RemoveIfDone(service);
  }
}

// The service of that name as the manager holds it now: a service whose
// deletion has completed in the meantime is gone.
std::shared_ptr<Service> Lookup(const Text& name) {
  RefreshAll();
  for (const auto& service : TheManager().services) {
    if (SameName(service->name, name)) return service;
  }
  return nullptr;
}

// Enters `finalState` with the exit codes given, after `delay` in
// `pendingState` when there is a delay.
void EnterState(Service& service, uint32_t pendingState, uint32_t finalState, uint64_t delay, uint32_t exitCode,
                uint32_t serviceExitCode) {
  service.win32ExitCode = 0;
  service.serviceSpecificExitCode = 0;
  if (delay == 0) {
    service.state = finalState;
    service.pendingUntil = 0;
    service.win32ExitCode = exitCode;
    service.serviceSpecificExitCode = serviceExitCode;
  } else {
    service.state = pendingState;
    service.nextState = finalState;
    service.nextExitCode = exitCode;
    service.nextServiceExitCode = serviceExitCode;
    service.pendingUntil = Now() + delay;
    service.waitHint = service.behaviour.waitHint;
  }
  if (service.state == scm::kStopped) service.processId = 0;
}

HandleData* ValidHandle(const scm::Handle& handle, bool wantManager) {
  auto* data = static_cast<HandleData*>(handle.Raw());
  if (!data || !TheManager().handles.count(data) || bool(data->service) == wantManager) return nullptr;
  return data;
}

// The service behind a handle that holds `needed`; null otherwise, with
// the refusal in `refused`.
Service* ServiceFor(const scm::Handle& handle, uint32_t needed, CallResult& refused) {
  HandleData* data = ValidHandle(handle, false);
  if (!data) return refused = Fail(scm::kErrorInvalidHandle), nullptr;
  if ((data->granted & needed) != needed) return refused = Fail(scm::kErrorAccessDenied), nullptr;
  Refresh(*data->service);
  return data->service.get();
}

void Record(const Service& service, const char* what) { TheManager().requests.push_back({service.name, what}); }

scm::Status StatusOf(const Service& service) {
  scm::Status status;
  status.serviceType = service.serviceType;
  status.currentState = service.state;
  if (service.state == scm::kRunning || service.state == scm::kPaused) {
    if (service.behaviour.acceptsStop) status.controlsAccepted |= scm::kAcceptStop;
    if (service.behaviour.acceptsPauseContinue) status.controlsAccepted |= scm::kAcceptPauseContinue;
  }
  status.waitHint = service.waitHint;
  status.win32ExitCode = service.win32ExitCode;
  status.serviceSpecificExitCode = service.serviceSpecificExitCode;
  return status;
}

bool IsValidName(const Text& name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.find_first_of("\\/") == Text::npos;
}

// Why a name cannot name a service at all, or 0. A name too long to exist
// is no error of its own: looking it up finds nothing.
uint32_t NameError(const Text& name) {
  if (name.empty()) return kErrorInvalidAddress;
  if (name.find_first_of("\\/") != Text::npos) return scm::kErrorInvalidName;
  return 0;
}

bool IsValidServiceType(uint32_t type) {
  uint32_t base = type & ~scm::kInteractiveProcess;
  bool isDriver = type == 1 || type == 2;
  return isDriver || base == scm::kOwnProcess || base == scm::kShareProcess;
}

bool IsValidStartType(uint32_t startType, uint32_t serviceType) {
  if (startType > scm::kDisabled) return false;
  bool isDriver = serviceType == 1 || serviceType == 2;
  return isDriver || startType >= scm::kAutoStart;
}

std::vector<Text> SplitDependencies(const Text& list) {
  std::vector<Text> names;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\0', at);
    if (end == Text::npos) end = list.size();
    if (end == at) break;  // the empty name closes the list
    names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

Text JoinDependencies(const std::vector<Text>& names) {
  Text list;
  for (const Text& name : names) list += name + '\0';
  return list;
}

std::vector<std::shared_ptr<Service>> DirectDependents(const Service& service) {
  std::vector<std::shared_ptr<Service>> dependents;
  for (const auto& candidate : TheManager().services) {
    for (const Text& dependency : candidate->dependencies) {
      if (SameName(dependency, service.name)) {
        dependents.push_back(candidate);
        break;
      }
    }
  }
  return dependents;
}

// Dependents at every depth, each listed before the services it depends on,
// so that stopping them in order never stops a service something still needs.
void CollectDependents(const Service& service, std::vector<std::shared_ptr<Service>>& out,
                       std::set<const Service*>& visited) {
  for (const auto& dependent : DirectDependents(service)) {
    if (!visited.insert(dependent.get()).second) continue;
    CollectDependents(*dependent, out, visited);
    out.push_back(dependent);
  }
}

bool HasActiveDependents(const Service& service) {
  for (const auto& dependent : DirectDependents(service)) {
    Refresh(*dependent);
    if (dependent->state != scm::kStopped) return true;
  }
  return false;
}

bool MatchesStateFilter(uint32_t state, uint32_t filter) {
  bool active = state != scm::kStopped;
  return (filter & scm::kStateActive && active) || (filter & scm::kStateInactive && !active);
}

CallResult StartDependencies(Service& service, int depth) {
  for (const Text& name : service.dependencies) {
    std::shared_ptr<Service> dependency = Lookup(name);
    if (!dependency) return Fail(kErrorServiceDependencyDeleted);
    Refresh(*dependency);
    if (dependency->state == scm::kStopped && !StartNow(*dependency, depth + 1)) {
      return Fail(kErrorServiceDependencyFail);
    }
  }
  return CallResult();
}

CallResult StartNow(Service& service, int depth) {
  if (depth > 16) return Fail(kErrorServiceDependencyFail);
  if (service.markedForDelete) return Fail(scm::kErrorServiceMarkedForDelete);
  if (service.startType == scm::kDisabled) return Fail(scm::kErrorServiceDisabled);
  if (service.state != scm::kStopped) return Fail(scm::kErrorServiceAlreadyRunning);
  if (CallResult dependencies = StartDependencies(service, depth); !dependencies) return dependencies;
  Text program = ProgramOfCommandLine(service.binaryPath);
  const ServiceProgram* found = nullptr;
  for (const auto& [path, registered] : TheManager().programs) {
    if (SameWindowsPath(path, program)) found = &registered;
  }
  if (!found) return Fail(scm::kErrorFileNotFound);
  service.behaviour = (*found)(service.binaryPath);
  if (service.behaviour.failsToStart) return Fail(scm::kErrorServiceRequestTimeout);
  service.processId = TheManager().nextProcessId += 4;
  if (service.behaviour.exitsWhileStarting) {
    EnterState(service, scm::kStartPending, scm::kStopped, service.behaviour.startDelayMs,
               service.behaviour.exitsWhileStarting, service.behaviour.serviceSpecificExitCode);
  } else {
    EnterState(service, scm::kStartPending, scm::kRunning, service.behaviour.startDelayMs);
  }
  return CallResult();
}

scm::Entry EntryOf(const Service& service) {
  scm::Entry entry;
  entry.name = service.name;
  entry.displayName = service.displayName;
  entry.status = StatusOf(service);
  entry.processId = service.processId;
  return entry;
}

scm::Listing ListServices(const scm::Handle& manager, uint32_t serviceType, uint32_t stateFilter) {
  Call();
  scm::Listing listing;
  HandleData* data = ValidHandle(manager, true);
  if (!data) return listing.result = Fail(scm::kErrorInvalidHandle), listing;
  if (!(data->granted & scm::kManagerEnumerateService)) return listing.result = Fail(scm::kErrorAccessDenied), listing;
  if (stateFilter < scm::kStateActive || stateFilter > scm::kStateAll) {
    return listing.result = Fail(scm::kErrorInvalidParameter), listing;
  }
  RefreshAll();
  std::vector<std::shared_ptr<Service>> sorted = TheManager().services;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return ToUpper(a->name) < ToUpper(b->name); });
  for (const auto& service : sorted) {
    if ((service->serviceType & serviceType) && MatchesStateFilter(service->state, stateFilter)) {
      listing.entries.push_back(EntryOf(*service));
    }
  }
  listing.result = CallResult();
  listing.reportedCount = static_cast<uint32_t>(listing.entries.size());
  return listing;
}

}  // namespace sim::model
