#include "diagnosis/service_facts.h"

namespace {

bool SameName(const Text& a, const Text& b) { return CompareText(ToUpper(a), ToUpper(b)) == 0; }

}  // namespace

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

ServiceFacts ReadServiceFacts(const Text& name, const ServiceProcesses& processes) {
  ServiceFacts facts;
  if (name.empty()) return facts;
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect);
  if (!manager) return facts;
  const uint32_t readAccess = scm::kServiceQueryConfig | scm::kServiceQueryStatus;
  scm::Handle service = scm::OpenService(manager, name, readAccess | scm::kServiceChangeConfig);
  const bool mayChange = bool(service);
  if (!service) service = scm::OpenService(manager, name, readAccess);
  if (!service) {
    // A service that refuses reading still exists; only a missing one is gone.
    facts.exists = scm::LastError() != scm::kErrorServiceDoesNotExist && scm::LastError() != scm::kErrorInvalidName;
    return facts;
  }
  facts.exists = true;
  facts.readable = scm::QueryConfig(service, facts.config) && scm::QueryStatus(service, facts.status);
  facts.processId = processes.ProcessOf(name);
  if (mayChange) {
    // A change that changes nothing is refused only for a marked service.
    const bool changed = scm::ChangeConfig(service, scm::kNoChange, scm::kNoChange, scm::kNoChange, Text());
    facts.markedForDelete = !changed && scm::LastError() == scm::kErrorServiceMarkedForDelete;
  }
  return facts;
}

ServiceProcesses ReadServiceProcesses() {
  ServiceProcesses processes;
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect | scm::kManagerEnumerateService);
  if (!manager) return processes;
  scm::Listing listing = scm::EnumServicesWithProcess(manager, scm::kWin32, scm::kStateAll);
  processes.ok = listing.ok;
  processes.entries = std::move(listing.entries);
  return processes;
}

ManagerRights ReadManagerRights() {
  scm::Handle manager = scm::OpenManager(scm::kManagerConnect | scm::kManagerCreateService);
  return ManagerRights{bool(manager), manager ? 0u : scm::LastError()};
}
