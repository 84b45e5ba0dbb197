// The test controls of the simulated service manager (sim_scm.h).
#include "platform/sim/sim_scm.h"

#include "platform/sim/sim_service_model.h"

namespace sim {

using namespace model;

void RegisterServiceProgram(const Text& programPath, ServiceProgram program) {
  TheManager().programs.emplace_back(programPath, std::move(program));
}

void SetRights(Rights rights) { TheManager().rights = rights; }

void SetManagerUnreachable(uint32_t error) { TheManager().unreachable = error; }

void RefuseServiceAccess(const Text& name, uint32_t rights) { TheManager().refusedRights.emplace_back(name, rights); }

void GrantServiceAccess(const Text& name, uint32_t rights) { TheManager().grantedRights.emplace_back(name, rights); }

void SetCallCost(uint64_t milliseconds) { TheManager().callCost = milliseconds; }

std::optional<ServiceSnapshot> FindService(const Text& name) {
  RefreshAll();
  std::shared_ptr<Service> service = Lookup(name);
  if (!service) return std::nullopt;
  return ServiceSnapshot{service->name,       service->displayName, service->description,
                         service->binaryPath, service->account,     service->dependencies,
                         service->serviceType, service->startType,  service->state,
                         service->processId,  service->markedForDelete, service->win32ExitCode,
                         service->serviceSpecificExitCode};
}

std::vector<ServiceSnapshot> AllServices() {
  RefreshAll();
  std::vector<ServiceSnapshot> all;
  for (const auto& service : TheManager().services) all.push_back(*FindService(service->name));
  return all;
}

void ForceServiceState(const Text& name, uint32_t state, uint32_t waitHint) {
  std::shared_ptr<Service> service = Lookup(name);
  if (!service) return;
  service->state = state;
  service->pendingUntil = 0;
  service->waitHint = waitHint;
  if (state != scm::kStopped && service->processId == 0) service->processId = TheManager().nextProcessId += 4;
  if (state == scm::kStopped) service->processId = 0;
}

int OpenHandleCount() { return static_cast<int>(TheManager().handles.size()); }

const std::vector<Request>& Requests() { return TheManager().requests; }

const std::vector<Open>& Opens() { return TheManager().opens; }

void ResetServiceManager() {
  for (HandleData* data : TheManager().handles) delete data;
  TheManager() = Manager();
}

}  // namespace sim
