#include "svcctl/service_controller.h"

#include <type_traits>

#include "support/system.h"
#include "svcctl/scm.h"
#include "svcctl/service_labels.h"

namespace {

// The manager and one service, opened together and closed service first.
struct OpenedService {
  scm::Handle manager;
  scm::Handle service;
  explicit operator bool() const { return bool(service); }
  // Done once both are open; else why the first that failed did not open.
  CallResult Why() const { return manager ? service.Why() : manager.Why(); }
};

OpenedService OpenWithManager(uint32_t managerAccess, const Text& name, uint32_t serviceAccess) {
  OpenedService opened;
  opened.manager = scm::OpenManager(managerAccess);
  if (opened.manager) opened.service = scm::OpenService(opened.manager, name, serviceAccess);
  return opened;
}

// Hands `result` to a caller who asked why; whether it was done.
bool Tell(CallResult* why, const CallResult& result) {
  if (why) *why = result;
  return bool(result);
}

CallResult ReadConfig(uint32_t managerAccess, const Text& name, uint32_t serviceAccess, scm::Config& config) {
  OpenedService opened = OpenWithManager(managerAccess, name, serviceAccess);
  if (!opened) return opened.Why();
  return scm::QueryConfig(opened.service, config);
}

CallResult SendControl(uint32_t managerAccess, const Text& name, uint32_t serviceAccess, uint32_t control) {
  OpenedService opened = OpenWithManager(managerAccess, name, serviceAccess);
  if (!opened) return opened.Why();
  scm::Status status;
  return scm::ControlService(opened.service, control, status);
}

bool SameName(const Text& a, const Text& b) { return CompareText(ToUpper(a), ToUpper(b)) == 0; }

constexpr uint32_t kDeleteAccess = scm::kServiceStart | scm::kServiceStop | scm::kDelete;
constexpr uint32_t kDependentsAccess =
    scm::kServiceStop | scm::kServiceEnumerateDependents | scm::kServiceQueryStatus;
constexpr uint32_t kDependentStopAccess = scm::kServiceStop | scm::kServiceQueryStatus;
constexpr uint32_t kStopDependentsBudgetMs = 30000;
constexpr uint32_t kDisplayNameCapacity = 255;

// Fills the texts that come from a service's configuration; the caller has
// already copied the names from the listing entry. The description is read
// through the same handle (every listing's access includes reading the
// configuration), as GetDescription would give it: empty when it cannot be
// read.
template <class Record>
bool FillFromConfig(ServiceController& services, const scm::Handle& manager,
                    const scm::Entry& entry, uint32_t serviceAccess, Record& record) {
  scm::Handle service = scm::OpenService(manager, record.Name, serviceAccess);
  scm::Config config;
  if (!service || !scm::QueryConfig(service, config)) return false;
  if (!scm::QueryDescription(service, record.Description)) record.Description.clear();
  record.StateText = services.StateName(static_cast<int32_t>(entry.status.currentState));
  record.BinaryPath = config.binaryPath;
  record.StartTypeText = StartTypeLabel(StartTypeCode(config.startType, entry.status.serviceType));
  record.AccountText = AccountLabel(config.serviceStartName, ToUpper(config.serviceStartName));
  return true;
}

// When a listing lets pending window events run between its records.
enum class Dispatch { AfterEveryRecord, AfterRecordsRead, Never };

// Replaces the caller's records with one per listed service, in the
// platform's order, each opened on `manager` with `serviceAccess`.
template <class Record>
int32_t FillRecords(ServiceController& services, const scm::Handle& manager, const scm::Listing& listing,
                    uint32_t serviceAccess, Dispatch dispatch, std::vector<Record>& records) {
  records.assign(listing.entries.size(), Record());
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    const scm::Entry& entry = listing.entries[i];
    Record& record = records[i];
    record.Name = entry.name;
    record.DisplayName = entry.displayName;
    if constexpr (std::is_same_v<Record, ServiceRecordEx>) record.ProcessId = static_cast<int32_t>(entry.processId);
    bool read = FillFromConfig(services, manager, entry, serviceAccess, record);
    if (dispatch == Dispatch::AfterEveryRecord || (dispatch == Dispatch::AfterRecordsRead && read)) ProcessEvents();
  }
  return static_cast<int32_t>(records.size());
}

}  // namespace

ServiceController::~ServiceController() = default;

std::unique_ptr<ServiceController> ServiceController::Clone() const {
  return std::make_unique<ServiceController>(*this);
}

int32_t ServiceController::QueryState(const Text& name, CallResult* why) {
  OpenedService opened = OpenWithManager(scm::kGenericRead, name, scm::kGenericRead);
  scm::Status status;
  if (!Tell(why, opened ? scm::QueryStatus(opened.service, status) : opened.Why())) return 0;
  return static_cast<int32_t>(status.currentState);
}

int32_t ServiceController::GetServiceType(const Text& name, CallResult* why) {
  scm::Config config;
  if (!Tell(why, ReadConfig(scm::kGenericRead, name, scm::kGenericRead, config))) return 0;
  return static_cast<int32_t>(config.serviceType);
}

Text ServiceController::GetDescription(const Text& name, CallResult* why) {
  OpenedService opened = OpenWithManager(scm::kGenericRead, name, scm::kServiceQueryConfig);
  Text description;
  if (!Tell(why, opened ? scm::QueryDescription(opened.service, description) : opened.Why())) return Text();
  return description;
}

CallResult ServiceController::SetDescription(const Text& name, const Text& description) {
  OpenedService opened = OpenWithManager(scm::kGenericExecute, name, scm::kServiceChangeConfig);
  if (!opened) return opened.Why();
  return scm::ChangeDescription(opened.service, description);
}

Text ServiceController::GetDisplayName(const Text& name, CallResult* why) {
  scm::Handle manager = scm::OpenManager(scm::kGenericRead);
  Text displayName;
  if (!Tell(why, manager ? scm::GetDisplayName(manager, name, kDisplayNameCapacity, displayName) : manager.Why())) {
    return Text();
  }
  return displayName;
}

Text ServiceController::GetKeyName(const Text& displayName, CallResult* why) {
  scm::Handle manager = scm::OpenManager(scm::kGenericRead);
  Text keyName;
  if (!Tell(why, manager ? scm::GetKeyName(manager, displayName, keyName) : manager.Why())) return Text();
  return keyName;
}

CallResult ServiceController::Create(const Text& name, const Text& displayName, const Text& binaryPath,
                                     const Text& description, bool interactive,
                                     std::optional<int32_t> serviceType, std::optional<int32_t> startType,
                                     const Text& dependencies, const Text& account, const Text& password) {
  scm::NewService request;
  request.name = name;
  request.displayName = displayName;
  request.desiredAccess = scm::kServiceAllAccess;
  request.serviceType = serviceType ? static_cast<uint32_t>(*serviceType) : scm::kOwnProcess;
  if (interactive) request.serviceType |= scm::kInteractiveProcess;
  request.startType = startType ? static_cast<uint32_t>(*startType) : scm::kDemandStart;
  request.errorControl = scm::kErrorNormal;
  request.binaryPath = binaryPath;
  // The platform reads the list up to an empty name; the NUL that the string
  // keeps behind its last byte closes it once every name ends in a NUL.
  request.dependencies = dependencies;
  if (!request.dependencies.empty() && request.dependencies.back() != '\0') request.dependencies += '\0';
  request.account = account;
  request.password = password;

  scm::Handle manager = scm::OpenManager(scm::kManagerAllAccess);
  if (!manager) return manager.Why();
  scm::Handle service = scm::CreateService(manager, request);
  if (!service) return service.Why();
  SetDescription(name, description);
  return CallResult();
}

CallResult ServiceController::Delete(const Text& name) {
  OpenedService opened = OpenWithManager(scm::kManagerAllAccess, name, kDeleteAccess);
  if (!opened) return opened.Why();
  return scm::DeleteService(opened.service);
}

CallResult ServiceController::Start(const Text& name) {
  OpenedService opened = OpenWithManager(scm::kManagerAllAccess, name, scm::kServiceStart);
  if (!opened) return opened.Why();
  return scm::StartService(opened.service);
}

CallResult ServiceController::Stop(const Text& name) {
  return SendControl(scm::kManagerConnect, name, scm::kServiceStop, scm::kControlStop);
}

CallResult ServiceController::Pause(const Text& name) {
  return SendControl(scm::kManagerAllAccess, name, scm::kServiceAllAccess, scm::kControlPause);
}

CallResult ServiceController::Resume(const Text& name) {
  return SendControl(scm::kManagerAllAccess, name, scm::kServiceAllAccess, scm::kControlContinue);
}

CallResult ServiceController::Exists(const Text& name) {
  return OpenWithManager(scm::kGenericRead, name, scm::kGenericRead).Why();
}

CallResult ServiceController::SetStartType(const Text& name, int32_t startType) {
  OpenedService opened = OpenWithManager(scm::kManagerAllAccess, name, scm::kServiceAllAccess);
  if (!opened) return opened.Why();
  return scm::ChangeConfig(opened.service, scm::kNoChange, static_cast<uint32_t>(startType), scm::kNoChange, Text());
}

int32_t ServiceController::GetStartTypeCode(const Text& name, CallResult* why) {
  scm::Config config;
  if (!Tell(why, ReadConfig(scm::kGenericRead, name, scm::kServiceQueryConfig, config))) return 0;
  int32_t code = StartTypeCode(config.startType, config.serviceType);
  ProcessEvents();
  return code;
}

Text ServiceController::GetBinaryPath(const Text& name, CallResult* why) {
  scm::Config config;
  if (!Tell(why, ReadConfig(scm::kGenericRead, name, scm::kServiceQueryConfig, config))) return Text();
  return config.binaryPath;
}

CallResult ServiceController::SetBinaryPath(const Text& name, const Text& binaryPath) {
  OpenedService opened = OpenWithManager(scm::kManagerAllAccess, name, scm::kServiceAllAccess);
  if (!opened) return opened.Why();
  return scm::ChangeConfig(opened.service, scm::kNoChange, scm::kNoChange, scm::kNoChange, binaryPath);
}

Text ServiceController::GetAccountName(const Text& name, CallResult* why) {
  scm::Config config;
  if (!Tell(why, ReadConfig(scm::kGenericRead, name, scm::kServiceQueryConfig, config))) return Text();
  Text label = AccountLabel(config.serviceStartName, Text());
  ProcessEvents();
  return label;
}

int32_t ServiceController::EnumerateServices(int32_t stateFilter, std::vector<ServiceRecord>& records,
                                             CallResult* why) {
  scm::Handle manager = scm::OpenManager(scm::kManagerAllAccess);
  if (!Tell(why, manager.Why())) return 0;
  scm::Listing listing = scm::EnumServices(manager, scm::kWin32, static_cast<uint32_t>(stateFilter));
  if (!Tell(why, listing.result)) return 0;
  return FillRecords(*this, manager, listing, scm::kServiceAllAccess, Dispatch::AfterEveryRecord, records);
}

int32_t ServiceController::CountServices(int32_t stateFilter, CallResult* why) {
  scm::Handle manager = scm::OpenManager(scm::kGenericRead);
  if (!Tell(why, manager.Why())) return 0;
  const scm::Listing listing = scm::EnumServices(manager, scm::kWin32, static_cast<uint32_t>(stateFilter));
  Tell(why, listing.result);
  return static_cast<int32_t>(listing.reportedCount);
}

void ServiceController::FindServiceRecord(const Text& name, int32_t stateFilter, ServiceRecordEx& record,
                                          CallResult* why) {
  std::vector<ServiceRecordEx> listed;
  ServiceController().EnumerateServicesEx(stateFilter, listed, why);
  for (const ServiceRecordEx& candidate : listed) {
    if (CompareText(candidate.Name, name) == 0) record = candidate;
    if (IsInputWaiting()) ProcessEvents();
  }
}

int32_t ServiceController::EnumerateServicesEx(int32_t stateFilter, std::vector<ServiceRecordEx>& records,
                                               CallResult* why) {
  scm::Handle manager = scm::OpenManager(scm::kGenericRead);
  if (!Tell(why, manager.Why())) return 0;
  scm::Listing listing =
      scm::EnumServicesWithProcess(manager, scm::kWin32, static_cast<uint32_t>(stateFilter));
  if (!Tell(why, listing.result)) return 0;
  return FillRecords(*this, manager, listing, scm::kServiceAllAccess, Dispatch::Never, records);
}

int32_t ServiceController::EnumerateDependents(const Text& name, std::vector<ServiceRecord>& records,
                                               CallResult* why) {
  OpenedService opened = OpenWithManager(scm::kManagerAllAccess, name, kDependentsAccess);
  if (!Tell(why, opened.Why())) return 0;
  scm::Listing listing = scm::EnumDependents(opened.service, scm::kStateAll);
  if (!Tell(why, listing.result)) return 0;
  return FillRecords(*this, opened.manager, listing, scm::kGenericRead, Dispatch::AfterRecordsRead, records);
}

CallResult ServiceController::StopDependents(const Text& name) {
  const uint32_t startedAt = GetUptime();
  OpenedService opened = OpenWithManager(scm::kGenericRead, name, kDependentsAccess);
  if (!opened) return opened.Why();
  scm::Listing listing = scm::EnumDependents(opened.service, scm::kStateActive);
  if (!listing.result) return listing.result;
  CallResult first;
  auto note = [&first](const CallResult& result) {
    if (first) first = result;
  };
  for (const scm::Entry& entry : listing.entries) {
    scm::Handle dependent = scm::OpenService(opened.manager, entry.name, kDependentStopAccess);
    if (!dependent) {
      note(dependent.Why());
      continue;
    }
    scm::Status status;
    if (CallResult stopped = scm::ControlService(dependent, scm::kControlStop, status); !stopped) {
      if (stopped.Error() != scm::kErrorServiceNotActive) note(stopped);
      continue;
    }
    while (status.currentState != scm::kStopped) {
      SleepFor(static_cast<int32_t>(status.waitHint));
      scm::QueryStatus(dependent, status);
      if (status.currentState == scm::kStopped) break;
      if (GetUptime() - startedAt > kStopDependentsBudgetMs) break;
      ProcessEvents();
    }
    if (status.currentState != scm::kStopped) note(CallResult::Failure(scm::kErrorServiceRequestTimeout));
  }
  return first;
}

Text ServiceController::StateName(int32_t state) { return StateLabel(state); }

CallResult ServiceController::Restart(const Text& name) {
  if (CallResult stopped = Stop(name); !stopped) return stopped;
  return Start(name);
}

ServiceInspection ServiceController::Inspect(const Text& name) {
  ServiceInspection inspection;
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect);
  inspection.manager = manager.Why();
  if (!manager) return inspection;
  const uint32_t readAccess = scm::kServiceQueryConfig | scm::kServiceQueryStatus;
  scm::Handle service = scm::OpenService(manager, name, readAccess | scm::kServiceChangeConfig);
  const bool mayChange = bool(service);
  if (!service) service = scm::OpenService(manager, name, readAccess);
  if (!service) {
    // A service that refuses reading still exists; only a missing one is gone.
    inspection.readError = service.Why().Error();
    inspection.exists = !IsMissingService(inspection.readError);
    return inspection;
  }
  inspection.exists = true;
  CallResult read = scm::QueryConfig(service, inspection.config);
  if (read) read = scm::QueryStatusProcess(service, inspection.status, inspection.processId);
  inspection.readable = bool(read);
  inspection.readError = read.Error();
  if (mayChange) {
    // A change that changes nothing is refused only for a marked service.
    const CallResult change = scm::ChangeConfig(service, scm::kNoChange, scm::kNoChange, scm::kNoChange, Text());
    inspection.markedForDelete = !change && change.Error() == scm::kErrorServiceMarkedForDelete;
  }
  return inspection;
}

ServiceProcesses ServiceController::ListServiceProcesses() {
  ServiceProcesses processes;
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect | scm::kManagerEnumerateService);
  if (!manager) {
    processes.result = manager.Why();
    return processes;
  }
  scm::Listing listing = scm::EnumServicesWithProcess(manager, scm::kWin32, scm::kStateAll);
  processes.result = listing.result;
  processes.entries = std::move(listing.entries);
  return processes;
}

CallResult ServiceController::CanCreateServices() {
  return scm::OpenManager(scm::kManagerConnect | scm::kManagerCreateService).Why();
}

std::vector<Text> ServiceProcesses::ServicesIn(uint32_t processId) const {
  std::vector<Text> names;
  if (processId == 0) return names;
  for (const scm::Entry& entry : entries) {
    if (entry.processId == processId) names.push_back(entry.name);
  }
  return names;
}

uint32_t ServiceProcesses::ProcessOf(const Text& service) const {
  for (const scm::Entry& entry : entries) {
    if (SameName(entry.name, service)) return entry.processId;
  }
  return 0;
}

bool IsMissingService(uint32_t error) {
  return error == scm::kErrorServiceDoesNotExist || error == scm::kErrorInvalidName ||
         error == scm::kErrorInvalidAddress;
}

namespace {

// The request's result, or done where the service is now in one of the
// states the request leads to.
CallResult DoneIfIn(ServiceController& services, const Text& name, const CallResult& asked, uint32_t a,
                    uint32_t b) {
  if (asked) return asked;
  const int32_t state = services.QueryState(name);
  return state == static_cast<int32_t>(a) || state == static_cast<int32_t>(b) ? CallResult() : asked;
}

}  // namespace

bool IsRegistered(ServiceController& services, const Text& name) {
  return !IsMissingService(services.Exists(name).Error());
}

CallResult AskToStop(ServiceController& services, const Text& name) {
  return DoneIfIn(services, name, services.Stop(name), scm::kStopPending, scm::kStopped);
}

CallResult AskToStart(ServiceController& services, const Text& name) {
  return DoneIfIn(services, name, services.Start(name), scm::kStartPending, scm::kRunning);
}
