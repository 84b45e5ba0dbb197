// The bundle's two services as vemtra-ctl reads them and waits for them:
// one look at a service, its state in words, and waits that share the
// command's time (--wait) and say each change of state they see.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bundle/bundle.h"
#include "diagnosis/server_traits.h"
#include "support/output.h"
#include "support/text.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"

struct ServiceRef {
  const char* title;  // "Apache" or "MySQL"
  Text name;
  Server server;
};

// Apache's service (once a layout gave it a name), then MySQL's.
std::vector<ServiceRef> ServicesOf(const Bundle& bundle);

// One look at a service.
struct ServiceReading {
  // Only the manager's word that there is no such service makes it
  // missing: a manager that cannot be asked, or a service that refuses to
  // be read, is no proof that it is gone.
  bool exists = false;
  int32_t state = 0;  // 1..7; 0 when the service does not exist or its state cannot be read
  uint32_t error = 0;  // why the state of an existing service cannot be read

  bool Is(uint32_t wanted) const { return state == static_cast<int32_t>(wanted); }
  // Start, continue or pause pending: a stop is not accepted meanwhile.
  bool Changing() const;
  // Stopped, or not there at all.
  bool Inactive() const { return !exists || Is(scm::kStopped); }
};
ServiceReading ReadService(ServiceController& services, const Text& name);

// The state's label, "未安装" for a service that does not exist, "读不到状态
// （错误 N）" for one whose state cannot be read.
Text StateWords(const ServiceReading& reading);

// "Apache2.4：已停止，MySQL：未安装"
Text StatesOf(ServiceController& services, const std::vector<ServiceRef>& refs);

// The time a command may spend waiting, all its waits together.
class WaitBudget {
 public:
  explicit WaitBudget(int32_t seconds) : seconds_(seconds) {}
  int32_t Seconds() const { return seconds_; }
  uint32_t LeftMs() const;
  void Spend(uint32_t milliseconds) { spentMs_ += milliseconds; }

 private:
  int32_t seconds_;
  uint32_t spentMs_ = 0;
};

using ServiceCondition = std::function<bool(const ServiceReading&)>;

// The services that do not fulfil `condition` now.
std::vector<ServiceRef> Unfulfilled(ServiceController& services, const std::vector<ServiceRef>& refs,
                                    const ServiceCondition& condition);

// Looks at the services until every one fulfils `done`, writing
// "  <service>：<state>" at the first look and whenever a state changes;
// the time it takes is spent from the budget. False when the budget ran out
// first, after writing "等了 N 秒仍未完成。".
bool WaitUntil(ServiceController& services, OutputSink& out, const std::vector<ServiceRef>& refs,
               const ServiceCondition& done, WaitBudget& budget);
