#include "repair/plan_context.h"

#include <algorithm>

#include "servers/config_access.h"
#include "support/files.h"

namespace {

size_t IndexOf(Server server) { return static_cast<size_t>(server); }

}  // namespace

const ServiceInspection& PlanContext::Facts(Server server) {
  std::optional<ServiceInspection>& facts = facts_[IndexOf(server)];
  if (!facts) {
    const Text name = TraitsOf(server).ServiceNameIn(bundle_);
    facts = name.empty() ? ServiceInspection() : services_.Inspect(name);
  }
  return *facts;
}

const ServerFilesView& PlanContext::View(Server server) {
  std::optional<ServerFilesView>& view = views_[IndexOf(server)];
  if (!view) {
    if (!system_) system_ = ReadSystemInfo();
    const ServiceInspection& facts = Facts(server);
    view = ReadServerFiles(bundle_, TraitsOf(server), facts.readable ? facts.config.binaryPath : Text(), *system_);
  }
  return *view;
}

const ListenerTable& PlanContext::Listeners() {
  if (!listeners_) listeners_ = ListeningTcpSockets();
  return *listeners_;
}

std::optional<Text> PlanContext::RewritableFile(const Text& path) {
  if (bundle_.root.empty() || !IsPathInside(path, bundle_.root)) return std::nullopt;
  const std::optional<uint64_t> size = FileSize(path);
  if (!size || *size > kMaxConfigFileBytes) return std::nullopt;
  std::optional<Text> bytes = ReadFilePart(path, 0, static_cast<size_t>(*size));
  if (!bytes || bytes->size() != *size) return std::nullopt;
  return bytes;
}

void PlanContext::Add(Repair repair) {
  // Two findings of one fault (ServerRoot and DocumentRoot of a moved
  // bundle) plan the same repair: it is there once, for the first.
  const bool planned = std::any_of(plan_.repairs.begin(), plan_.repairs.end(), [&](const Repair& existing) {
    Repair same = repair;
    same.cause = existing.cause;
    return same == existing;
  });
  if (!planned) plan_.repairs.push_back(std::move(repair));
}

void PlanContext::Add(NextStep step) {
  if (std::find(plan_.nextSteps.begin(), plan_.nextSteps.end(), step) == plan_.nextSteps.end()) {
    plan_.nextSteps.push_back(std::move(step));
  }
}
