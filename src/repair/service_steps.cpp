#include "repair/service_steps.h"

#include <string>

#include "bundle/service_setup.h"
#include "support/machine.h"
#include "support/system.h"
#include "svcctl/scm.h"
#include "svcctl/service_records.h"

namespace {

constexpr int32_t kPollMs = 200;

// Waits until the condition holds, at most kServiceStepWaitMs.
template <class Condition>
bool WaitFor(Condition condition) {
  const uint32_t start = GetUptime();
  while (!condition()) {
    if (GetUptime() - start >= kServiceStepWaitMs) return false;
    SleepFor(kPollMs);
  }
  return true;
}

StepResult Failed(Text sentence) { return StepResult{std::move(sentence)}; }

}  // namespace

Text ErrorWords(uint32_t code) {
  const Text text = SystemErrorText(code);
  return ConcatText("（错误 ", std::to_string(code), text.empty() ? Text() : ConcatText("：", text), "）");
}

Text StartTypeWords(uint32_t startType) {
  switch (startType) {
    case scm::kAutoStart: return "自动";
    case scm::kDemandStart: return "手动";
    case scm::kDisabled: return "禁用";
    default: return ConcatText("类型 ", std::to_string(startType));
  }
}

StepResult StopAndWait(ServiceController& services, const Text& service) {
  const int32_t state = services.QueryState(service);
  if (state == static_cast<int32_t>(scm::kStopped) || state <= 0) return {};
  if (state != static_cast<int32_t>(scm::kStopPending)) {
    const CallResult stopped = AskToStop(services, service);
    if (!stopped) return Failed(ConcatText("服务 ", service, " 不肯停止", ErrorWords(stopped.Error())));
  }
  if (!WaitFor([&] { return services.QueryState(service) == static_cast<int32_t>(scm::kStopped); })) {
    return Failed(ConcatText("服务 ", service, " 在 ", std::to_string(kServiceStepWaitMs / 1000), " 秒内没有停下"));
  }
  return {};
}

StepResult StartAndWait(ServiceController& services, const Text& service) {
  if (services.QueryState(service) != static_cast<int32_t>(scm::kRunning)) {
    const CallResult started = AskToStart(services, service);
    if (!started) return Failed(ConcatText("服务 ", service, " 启动不了", ErrorWords(started.Error())));
  }
  const bool settled = WaitFor([&] {
    const int32_t state = services.QueryState(service);
    return state == static_cast<int32_t>(scm::kRunning) || state == static_cast<int32_t>(scm::kStopped);
  });
  if (!settled || services.QueryState(service) != static_cast<int32_t>(scm::kRunning)) {
    return Failed(ConcatText("服务 ", service, " 启动后没有在运行"));
  }
  return {};
}

StepResult SetStartTypeOf(ServiceController& services, const Text& service, uint32_t startType) {
  const CallResult set = services.SetStartType(service, static_cast<int32_t>(startType));
  if (!set) return Failed(ConcatText("服务 ", service, " 的启动类型改不了", ErrorWords(set.Error())));
  return {};
}

StepResult DeleteAndWait(ServiceController& services, const Text& service) {
  if (StepResult stopped = StopAndWait(services, service); !stopped) return stopped;
  const CallResult deleted = services.Delete(service);
  if (!deleted) return Failed(ConcatText("服务 ", service, " 删除不了", ErrorWords(deleted.Error())));
  if (!WaitFor([&] { return !IsRegistered(services, service); })) {
    return Failed(ConcatText("服务 ", service, " 已标记为删除，但 ", std::to_string(kServiceStepWaitMs / 1000),
                             " 秒内还没有删掉：请关闭“服务”窗口和“事件查看器”后再试"));
  }
  return {};
}

StepResult RegisterWithInstaller(ServiceController& services, const Text& service, const Text& commandLine) {
  const ProgramRun run = RunProgram(commandLine, true, kShowHidden, kInstallerOutputBytes);
  if (!run) return Failed(ConcatText("安装程序 ", commandLine, " 运行不了", ErrorWords(run.startError)));
  if (const CallResult found = services.Exists(service); !found) {
    if (!IsMissingService(found.Error())) {
      return Failed(ConcatText("安装程序 ", commandLine, " 结束后读不到服务 ", service, ErrorWords(found.Error())));
    }
    return Failed(ConcatText("安装程序 ", commandLine, " 结束了（退出代码 ", std::to_string(run.exitCode),
                             "），但没有注册服务 ", service));
  }
  return {};
}

StepResult RegisterAsBefore(ServiceController& services, const Text& service, const Text& program,
                            const Text& displayName, uint32_t startType) {
  const CallResult created = services.Create(service, displayName.empty() ? service : displayName, program, Text(),
                                             false, std::nullopt, static_cast<int32_t>(startType));
  if (!created) return Failed(ConcatText("服务 ", service, " 按原来的样子注册不了", ErrorWords(created.Error())));
  return {};
}
