// What the rows of the repair plan read, read once for a plan: each
// server's service and files (as the diagnosis reads them), the
// listeners, and the files a repair would rewrite.
#pragma once

#include <array>
#include <optional>

#include "bundle/bundle.h"
#include "diagnosis/server_files_view.h"
#include "repair/repair.h"
#include "support/machine.h"
#include "svcctl/service_controller.h"

class PlanContext {
 public:
  explicit PlanContext(const Bundle& bundle) : bundle_(bundle) {}

  const ::Bundle& TheBundle() const { return bundle_; }
  ServiceController& Services() { return services_; }

  // The server's service as the manager tells it now.
  const ServiceInspection& Facts(Server server);
  // The server's files as its service (or the bundle's installer) reads them.
  const ServerFilesView& View(Server server);
  const ListenerTable& Listeners();

  // The whole file, for a file that a repair may rewrite: inside the
  // bundle's root and no larger than a configuration file may be; nothing
  // otherwise, or when it cannot be read.
  std::optional<Text> RewritableFile(const Text& path);

  // Adds the repair, or the next step, unless an equal one is there.
  void Add(Repair repair);
  void Add(NextStep step);
  RepairPlan Plan() && { return std::move(plan_); }
  // How many repairs and next steps the plan holds so far.
  size_t PlanCount() const { return plan_.repairs.size() + plan_.nextSteps.size(); }

 private:
  const ::Bundle& bundle_;
  ServiceController services_;
  std::array<std::optional<ServiceInspection>, kServers.size()> facts_;
  std::array<std::optional<ServerFilesView>, kServers.size()> views_;
  std::optional<ListenerTable> listeners_;
  std::optional<SystemInfo> system_;
  RepairPlan plan_;
};

// A row of the plan: the repair or next step of one kind of finding.
using PlanRow = void (*)(PlanContext& context, Server server, const Finding& finding);
