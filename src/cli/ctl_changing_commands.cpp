// autostart, stop and remove: each acts only on a bundle it recognises,
// takes the turn to change services, lets a pending state end before it
// asks for a change the service cannot take in that state, and ends saying
// the services' real end state.
#include <optional>
#include <string>

#include "bundle/service_setup.h"
#include "bundle/status_texts.h"
#include "cli/ctl_autostart_report.h"
#include "cli/ctl_change_turn.h"
#include "cli/ctl_context.h"
#include "cli/ctl_recognition.h"
#include "cli/ctl_service_waits.h"
#include "diagnosis/advice.h"
#include "svcctl/scm.h"

namespace {

// How long a command waits, all its waits together, unless --wait says
// otherwise.
constexpr int32_t kDefaultWaitSeconds = 30;

constexpr char kNothingChanged[] = "没有改动任何服务：";

std::optional<int32_t> WaitSeconds(CtlContext& context) {
  std::optional<Text> text = context.invocation.Value("--wait");
  if (!text) return kDefaultWaitSeconds;
  std::optional<int32_t> seconds = ParseInt(*text);
  if (!seconds || *seconds < 0) {
    BadUsage(context.io, "--wait 需要一个不小于0的整数（秒）: " + *text);
    return std::nullopt;
  }
  return seconds;
}

// Nothing when the bundle may be changed; otherwise the exit code after
// saying what was not recognised.
std::optional<int> RefusedBundle(CtlContext& context, bool needsServerDirectories) {
  const Text complaint = UnrecognisedBundle(context.bundle, context.choice, needsServerDirectories);
  if (complaint.empty()) return std::nullopt;
  return Fail(context.io, kNothingChanged + complaint);
}

// What a command waits for before it asks for a change.
struct PendingState {
  ServiceCondition pending;  // the states that would refuse the change
  const char* intro;         // said before waiting
  const char* stillPending;  // said when the time ran out
};

// Lets the services leave the pending state, within the budget, before
// anything is asked of them. False after saying which service is still
// pending; nothing has been asked then.
bool WaitOutPending(CtlContext& context, WaitBudget& budget, const PendingState& state) {
  auto settled = [&](const ServiceReading& reading) { return !state.pending(reading); };
  const std::vector<ServiceRef> waited = Unfulfilled(context.services, ServicesOf(context.bundle), settled);
  if (waited.empty()) return true;
  context.io.out.Line(state.intro);
  if (WaitUntil(context.services, context.io.out, waited, settled, budget)) return true;
  Fail(context.io, kNothingChanged + std::to_string(budget.Seconds()) + " 秒内" + state.stillPending + "（" +
                       StatesOf(context.services, waited) + "），请稍后再试，或用 --wait 等得更久");
  return false;
}

// A service that is starting (or pausing or continuing) accepts no stop.
PendingState Starting(const char* intro) {
  return {[](const ServiceReading& r) { return r.Changing(); }, intro, "有服务没有启动完"};
}

bool TakeTurn(CtlContext& context, ChangeTurn& turn) {
  return turn.Take(context.io, context.invocation.Has("--no-wait"));
}

bool Confirmed(CtlContext& context) { return AnsweredYes(context.io, Text(kRemovalQuestion) + "？"); }

}  // namespace

int RunAutoStart(CtlContext& context) {
  std::optional<int32_t> wait = WaitSeconds(context);
  if (!wait) return kCliBadUsage;
  if (std::optional<int> refused = RefusedBundle(context, true)) return *refused;
  PrintBundle(context);
  ChangeTurn turn;
  if (!TakeTurn(context, turn)) return kCliFailed;
  WaitBudget budget(*wait);
  const PendingState stopping{[](const ServiceReading& r) { return r.Is(scm::kStopPending); },
                              "先等正在停止的服务停下，再请求启动：", "有服务没有停下"};
  if (!WaitOutPending(context, budget, stopping)) return kCliFailed;
  ProgressLines progress(context);
  const AutoStartOutcome outcome = AutoStartServices(context.services, context.bundle, &progress);
  if (outcome.bothRegistered) context.io.out.Line(kServicesInstalled);
  context.io.out.Line("等待服务运行：");
  // Once its start was asked for, a service that is stopped (it ended, or
  // the start was refused) or gone stays so: waiting on it would only delay
  // the reasons.
  auto settled = [](const ServiceReading& r) { return r.Is(scm::kRunning) || r.Is(scm::kStopped) || !r.exists; };
  auto running = [](const ServiceReading& r) { return r.Is(scm::kRunning); };
  const std::vector<ServiceRef> refs = ServicesOf(context.bundle);
  WaitUntil(context.services, context.io.out, refs, settled, budget);
  if (Unfulfilled(context.services, refs, running).empty()) {
    context.io.out.Line(kServicesStarted);
    return kCliSucceeded;
  }
  PrintWhyNotRunning(context, outcome);
  return kCliFailed;
}

int RunStop(CtlContext& context) {
  std::optional<int32_t> wait = WaitSeconds(context);
  if (!wait) return kCliBadUsage;
  if (std::optional<int> refused = RefusedBundle(context, false)) return *refused;
  ChangeTurn turn;
  if (!TakeTurn(context, turn)) return kCliFailed;
  WaitBudget budget(*wait);
  if (!WaitOutPending(context, budget, Starting("先等正在启动的服务启动完，再请求停止："))) return kCliFailed;
  const std::vector<ServiceRef> refs = ServicesOf(context.bundle);
  for (const ServiceRef& ref : refs) {
    const ServiceReading reading = ReadService(context.services, ref.name);
    if (!reading.Is(scm::kRunning) && !reading.Is(scm::kPaused)) continue;
    const CallResult stopped = AskToStop(context.services, ref.name);
    context.io.out.Line(stopped ? "已请求停止 " + ref.name + "。"
                                : WithErrorCode("停止 " + ref.name + " 的请求没有被接受", stopped.Error()) + "。");
  }
  auto inactive = [](const ServiceReading& r) { return r.Inactive(); };
  if (!WaitUntil(context.services, context.io.out, refs, inactive, budget)) {
    const Text states = StatesOf(context.services, Unfulfilled(context.services, refs, inactive));
    return Fail(context.io, "有服务没有停止：" + states);
  }
  // Each is stopped or not there: only when both are there are both stopped.
  auto exists = [](const ServiceReading& r) { return r.exists; };
  const bool bothStopped = Unfulfilled(context.services, refs, exists).empty();
  context.io.out.Line(bothStopped ? Text(kServicesStopped) : "没有在运行的服务：" + StatesOf(context.services, refs));
  return kCliSucceeded;
}

int RunRemove(CtlContext& context) {
  std::optional<int32_t> wait = WaitSeconds(context);
  if (!wait) return kCliBadUsage;
  if (std::optional<int> refused = RefusedBundle(context, false)) return *refused;
  if (!context.invocation.Has(console_commands::kYes) && !Confirmed(context)) {
    context.io.out.Line("已取消，没有改动任何服务。");
    return kCliFailed;
  }
  ChangeTurn turn;
  if (!TakeTurn(context, turn)) return kCliFailed;
  WaitBudget budget(*wait);
  if (!WaitOutPending(context, budget, Starting("先等正在启动的服务启动完，再请求停止和删除："))) return kCliFailed;
  const RemovalOutcome outcome = RemoveServices(context.services, context.bundle);
  const std::vector<ServiceRef> refs = ServicesOf(context.bundle);
  // A service still there was either marked for deletion (now or before)
  // or refused it.
  bool marked = false;
  for (const ServiceRef& ref : refs) {
    const ServiceRemoval* removal = outcome.Of(ref.name);
    if (!removal || removal->gone) continue;
    const CallResult& deletion = removal->deletion;
    if (deletion || deletion.Error() == scm::kErrorServiceMarkedForDelete) {
      marked = true;
    } else {
      context.io.out.Line(WithErrorCode("删除 " + ref.name + " 的请求没有被接受", deletion.Error()) + "。");
    }
  }
  if (marked) context.io.out.Line("已请求停止并删除；服务停止后才会被移除：");
  auto gone = [](const ServiceReading& r) { return !r.exists; };
  if (!WaitUntil(context.services, context.io.out, refs, gone, budget)) {
    const Text states = StatesOf(context.services, Unfulfilled(context.services, refs, gone));
    return Fail(context.io, "有服务仍未移除：" + states + "（运行 " + Text(context.io.program) + " doctor 查看原因）");
  }
  context.io.out.Line(kServicesRemoved);
  return kCliSucceeded;
}
