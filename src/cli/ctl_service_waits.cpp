#include "cli/ctl_service_waits.h"

#include <algorithm>
#include <string>

#include "support/system.h"
#include "svcctl/scm.h"
#include "svcctl/service_labels.h"

namespace {

// How often a wait looks at the services.
constexpr uint32_t kPollMs = 500;

}  // namespace

std::vector<ServiceRef> ServicesOf(const Bundle& bundle) {
  std::vector<ServiceRef> refs;
  for (Server server : kServers) {
    const ServerTraits& traits = TraitsOf(server);
    const Text name = traits.ServiceNameIn(bundle);
    if (!name.empty()) refs.push_back({traits.title, name, server});
  }
  return refs;
}

bool ServiceReading::Changing() const {
  return Is(scm::kStartPending) || Is(scm::kContinuePending) || Is(scm::kPausePending);
}

ServiceReading ReadService(ServiceController& services, const Text& name) {
  ServiceReading reading;
  CallResult read;
  reading.state = services.QueryState(name, &read);
  if (reading.state != 0) {
    reading.exists = true;
    return reading;
  }
  const CallResult opened = services.Exists(name);
  reading.exists = !IsMissingService(opened.Error());
  reading.error = opened ? read.Error() : opened.Error();
  return reading;
}

Text StateWords(const ServiceReading& reading) {
  if (reading.state != 0) return StateLabel(reading.state);
  return reading.exists ? "读不到状态（错误 " + std::to_string(reading.error) + "）" : Text("未安装");
}

Text StatesOf(ServiceController& services, const std::vector<ServiceRef>& refs) {
  Text states;
  for (const ServiceRef& ref : refs) {
    states += (states.empty() ? "" : "，") + ref.name + "：" + StateWords(ReadService(services, ref.name));
  }
  return states;
}

std::vector<ServiceRef> Unfulfilled(ServiceController& services, const std::vector<ServiceRef>& refs,
                                    const ServiceCondition& condition) {
  std::vector<ServiceRef> unfulfilled;
  for (const ServiceRef& ref : refs) {
    if (!condition(ReadService(services, ref.name))) unfulfilled.push_back(ref);
  }
  return unfulfilled;
}

uint32_t WaitBudget::LeftMs() const {
  const uint32_t total = static_cast<uint32_t>(std::max(seconds_, 0)) * 1000u;
  return total > spentMs_ ? total - spentMs_ : 0;
}

bool WaitUntil(ServiceController& services, OutputSink& out, const std::vector<ServiceRef>& refs,
               const ServiceCondition& done, WaitBudget& budget) {
  const uint32_t started = GetUptime();
  const uint32_t allowed = budget.LeftMs();
  std::vector<Text> shown(refs.size());
  while (true) {
    bool all = true;
    for (size_t i = 0; i < refs.size(); ++i) {
      const ServiceReading reading = ReadService(services, refs[i].name);
      const Text words = StateWords(reading);
      if (words != shown[i]) {
        out.Line("  " + refs[i].name + "：" + words);
        shown[i] = words;
      }
      all = all && done(reading);
    }
    const uint32_t elapsed = GetUptime() - started;
    if (all) {
      budget.Spend(std::min(elapsed, allowed));
      return true;
    }
    if (elapsed >= allowed) {
      budget.Spend(allowed);
      out.Line("等了 " + std::to_string(budget.Seconds()) + " 秒仍未完成。");
      return false;
    }
    SleepFor(static_cast<int32_t>(std::min(kPollMs, allowed - elapsed)));
  }
}
