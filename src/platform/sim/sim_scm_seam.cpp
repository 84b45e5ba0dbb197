// The service-manager seam (svcctl/scm.h) on the simulated manager.
#include <memory>
#include <set>

#include "platform/sim/sim_access_rights.h"
#include "platform/sim/sim_service_model.h"
#include "svcctl/scm.h"

namespace scm {

using namespace sim;
using namespace sim::model;

bool CloseRawHandle(void* raw) {
  Call();
  auto* data = static_cast<HandleData*>(raw);
  if (!TheManager().handles.erase(data)) return false;
  if (std::shared_ptr<Service> service = data->service) {
    --service->openHandles;
    Refresh(*service);
    RemoveIfDone(service);
  }
  delete data;
  return true;
}

Handle OpenManager(uint32_t access) {
  Call();
  Manager& manager = TheManager();
  manager.opens.push_back({Text(), access});
  uint32_t rights = MapManagerRights(access);
  if (manager.unreachable) return FailHandle(manager.unreachable);
  if (manager.rights == Rights::None) return FailHandle(kErrorAccessDenied);
  if (manager.rights == Rights::User && (rights & ~kUserManagerRights)) return FailHandle(kErrorAccessDenied);
  auto* data = new HandleData{nullptr, rights};
  manager.handles.insert(data);
  return Handle(data);
}

Handle OpenService(const Handle& manager, const Text& name, uint32_t access) {
  Call();
  TheManager().opens.push_back({name, access});
  if (!ValidHandle(manager, true)) return FailHandle(kErrorInvalidHandle);
  if (uint32_t error = NameError(name)) return FailHandle(error);
  std::shared_ptr<Service> service = Lookup(name);
  if (!service) return FailHandle(kErrorServiceDoesNotExist);
  uint32_t rights = MapServiceRights(access);
  uint32_t userRights = kUserServiceRights;
  for (const auto& [grantedName, granted] : TheManager().grantedRights) {
    if (SameName(grantedName, name)) userRights |= granted;
  }
  if (TheManager().rights == Rights::User && (rights & ~userRights)) return FailHandle(kErrorAccessDenied);
  for (const auto& [refusedName, refused] : TheManager().refusedRights) {
    if (SameName(refusedName, name) && (rights & refused)) return FailHandle(kErrorAccessDenied);
  }
  ++service->openHandles;
  auto* data = new HandleData{service, rights};
  TheManager().handles.insert(data);
  return Handle(data);
}

Handle CreateService(const Handle& manager, const NewService& request) {
  Call();
  TheManager().opens.push_back({request.name, request.desiredAccess});
  HandleData* data = ValidHandle(manager, true);
  if (!data) return FailHandle(kErrorInvalidHandle);
  if (!(data->granted & kManagerCreateService)) return FailHandle(kErrorAccessDenied);
  if (uint32_t error = NameError(request.name)) return FailHandle(error);
  if (!IsValidName(request.name)) return FailHandle(kErrorInvalidName);
  if (request.binaryPath.empty()) return FailHandle(kErrorInvalidAddress);
  // The platform reads the dependency list up to an empty name, which the
  // text's own terminator supplies only when its last name ends in a NUL.
  // The real manager would read on past the end of an unclosed list; the
  // simulation refuses it.
  if (!request.dependencies.empty() && request.dependencies.back() != '\0') {
    return FailHandle(kErrorInvalidParameter);
  }
  if (!IsValidServiceType(request.serviceType) || !IsValidStartType(request.startType, request.serviceType)) {
    return FailHandle(kErrorInvalidParameter);
  }
  RefreshAll();
  if (std::shared_ptr<Service> existing = Lookup(request.name)) {
    return FailHandle(existing->markedForDelete ? kErrorServiceMarkedForDelete : kErrorServiceExists);
  }
  Text displayName = request.displayName.empty() ? request.name : request.displayName;
  for (const auto& other : TheManager().services) {
    if (SameName(other->displayName, displayName) || SameName(other->name, displayName)) {
      return FailHandle(kErrorDuplicateServiceName);
    }
  }
  auto service = std::make_shared<Service>();
  service->name = request.name;
  service->displayName = displayName;
  service->binaryPath = request.binaryPath;
  service->serviceType = request.serviceType;
  service->startType = request.startType;
  service->errorControl = request.errorControl;
  service->dependencies = SplitDependencies(request.dependencies);
  service->account = request.account.empty() ? Text("LocalSystem") : request.account;
  service->openHandles = 1;
  TheManager().services.push_back(service);
  auto* handle = new HandleData{service, MapServiceRights(request.desiredAccess)};
  TheManager().handles.insert(handle);
  return Handle(handle);
}

CallResult DeleteService(const Handle& handle) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kDelete, refused);
  if (!service) return refused;
  Record(*service, "delete");
  if (service->markedForDelete) return Fail(kErrorServiceMarkedForDelete);
  service->markedForDelete = true;
  return CallResult();
}

CallResult StartService(const Handle& handle) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceStart, refused);
  if (!service) return refused;
  Record(*service, "start");
  return StartNow(*service, 0);
}

CallResult ControlService(const Handle& handle, uint32_t control, Status& status) {
  Call();
  uint32_t needed = control == kControlStop                                      ? kServiceStop
                    : (control == kControlPause || control == kControlContinue) ? kServicePauseContinue
                    : control == kControlInterrogate                             ? kServiceInterrogate
                                                                                 : 0;
  if (needed == 0) return Fail(kErrorInvalidParameter);
  CallResult refused;
  Service* service = ServiceFor(handle, needed, refused);
  if (!service) return refused;
  const char* names[] = {"", "stop", "pause", "continue", "interrogate"};
  Record(*service, names[control]);
  if (service->state == kStopped) return Fail(kErrorServiceNotActive);
  bool pending = service->state == kStartPending || service->state == kStopPending ||
                 service->state == kPausePending || service->state == kContinuePending;
  switch (control) {
    case kControlStop:
      if (pending) return Fail(kErrorServiceCannotAcceptControl);
      if (HasActiveDependents(*service)) return Fail(kErrorDependentServicesRunning);
      if (!service->behaviour.acceptsStop) return Fail(kErrorInvalidServiceControl);
      EnterState(*service, kStopPending, kStopped, service->behaviour.stopDelayMs);
      if (service->behaviour.stopAnswerLost) return Fail(kErrorInvalidHandle);
      break;
    case kControlPause:
    case kControlContinue:
      if (pending) return Fail(kErrorServiceCannotAcceptControl);
      if (!service->behaviour.acceptsPauseContinue) return Fail(kErrorInvalidServiceControl);
      service->state = control == kControlPause ? kPaused : kRunning;
      break;
    default:
      break;
  }
  status = StatusOf(*service);
  return CallResult();
}

CallResult QueryStatus(const Handle& handle, Status& status) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceQueryStatus, refused);
  if (!service) return refused;
  status = StatusOf(*service);
  return CallResult();
}

CallResult QueryStatusProcess(const Handle& handle, Status& status, uint32_t& processId) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceQueryStatus, refused);
  if (!service) return refused;
  status = StatusOf(*service);
  processId = service->processId;
  return CallResult();
}

CallResult QueryConfig(const Handle& handle, Config& config) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceQueryConfig, refused);
  if (!service) return refused;
  config.serviceType = service->serviceType;
  config.startType = service->startType;
  config.errorControl = service->errorControl;
  config.binaryPath = service->binaryPath;
  config.loadOrderGroup = service->loadOrderGroup;
  config.dependencies = JoinDependencies(service->dependencies);
  config.serviceStartName = service->account;
  config.displayName = service->displayName;
  return CallResult();
}

CallResult QueryDescription(const Handle& handle, Text& description) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceQueryConfig, refused);
  if (!service) return refused;
  description = service->description;
  return CallResult();
}

CallResult ChangeDescription(const Handle& handle, const Text& description) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceChangeConfig, refused);
  if (!service) return refused;
  if (service->markedForDelete) return Fail(kErrorServiceMarkedForDelete);
  if (!description.empty()) service->description = description;
  return CallResult();
}

CallResult ChangeConfig(const Handle& handle, uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                        const Text& binaryPath) {
  Call();
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceChangeConfig, refused);
  if (!service) return refused;
  Record(*service, "config");
  if (service->markedForDelete) return Fail(kErrorServiceMarkedForDelete);
  uint32_t newType = serviceType == kNoChange ? service->serviceType : serviceType;
  if (!IsValidServiceType(newType)) return Fail(kErrorInvalidParameter);
  if (startType != kNoChange && !IsValidStartType(startType, newType)) return Fail(kErrorInvalidParameter);
  service->serviceType = newType;
  if (startType != kNoChange) service->startType = startType;
  if (errorControl != kNoChange) service->errorControl = errorControl;
  if (!binaryPath.empty()) service->binaryPath = binaryPath;
  return CallResult();
}

CallResult GetDisplayName(const Handle& manager, const Text& keyName, uint32_t capacity, Text& displayName) {
  Call();
  if (!ValidHandle(manager, true)) return Fail(kErrorInvalidHandle);
  if (keyName.empty()) return Fail(kErrorInvalidAddress);
  std::shared_ptr<Service> service = IsValidName(keyName) ? Lookup(keyName) : nullptr;
  if (!service) return Fail(kErrorServiceDoesNotExist);
  if (service->displayName.size() + 1 > capacity) return Fail(kErrorInsufficientBuffer);
  displayName = service->displayName;
  return CallResult();
}

CallResult GetKeyName(const Handle& manager, const Text& displayName, Text& keyName) {
  Call();
  if (!ValidHandle(manager, true)) return Fail(kErrorInvalidHandle);
  if (displayName.empty()) return Fail(kErrorInvalidAddress);
  for (const auto& service : TheManager().services) {
    if (SameName(service->displayName, displayName)) {
      keyName = service->name;
      return CallResult();
    }
  }
  return Fail(kErrorServiceDoesNotExist);
}

Listing EnumServices(const Handle& manager, uint32_t serviceType, uint32_t stateFilter) {
  return ListServices(manager, serviceType, stateFilter);
}

Listing EnumServicesWithProcess(const Handle& manager, uint32_t serviceType, uint32_t stateFilter) {
  return ListServices(manager, serviceType, stateFilter);
}

Listing EnumDependents(const Handle& handle, uint32_t stateFilter) {
  Call();
  Listing listing;
  CallResult refused;
  Service* service = ServiceFor(handle, kServiceEnumerateDependents, refused);
  if (!service) return listing.result = refused, listing;
  if (stateFilter < kStateActive || stateFilter > kStateAll) return listing.result = Fail(kErrorInvalidParameter), listing;
  std::vector<std::shared_ptr<Service>> dependents;
  std::set<const Service*> visited{service};
  CollectDependents(*service, dependents, visited);
  for (const auto& dependent : dependents) {
    Refresh(*dependent);
    if (MatchesStateFilter(dependent->state, stateFilter)) listing.entries.push_back(EntryOf(*dependent));
  }
  listing.result = CallResult();
  listing.reportedCount = static_cast<uint32_t>(listing.entries.size());
  return listing;
}

}  // namespace scm
