#include "cli/ctl_autostart_report.h"

#include <algorithm>

#include "cli/console_wording.h"
#include "cli/ctl_service_waits.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "support/machine.h"
#include "svcctl/scm.h"

namespace {

// "启动 MySQL 的请求没有被接受（错误 5）：拒绝访问。"
Text RefusedStart(const Text& service, uint32_t code) {
  const Text reason = SystemErrorText(code);
  return WithErrorCode("启动 " + service + " 的请求没有被接受", code) + (reason.empty() ? Text("。") : "：" + reason);
}

}  // namespace

void ProgressLines::InstallerStarting(const Text& service, const Text& commandLine) {
  context_.io.out.Line("正在运行 " + service + " 的安装程序，等它结束：" + commandLine);
}

void ProgressLines::InstallerEnded(const Text& service, bool started) {
  context_.io.out.Line(started ? service + " 的安装程序已结束。" : service + " 的安装程序无法运行。");
}

void ProgressLines::StartRequested(const Text& service, bool accepted) {
  OutputSink& out = context_.io.out;
  if (accepted) {
    out.Line("已请求启动 " + service + "。");
    return;
  }
  const uint32_t code = scm::LastError();
  const ServiceReading reading = ReadService(context_.services, service);
  if (code == scm::kErrorServiceAlreadyRunning && reading.Is(scm::kRunning)) {
    out.Line(service + " 已在运行。");
  } else if (code == scm::kErrorServiceAlreadyRunning && reading.Is(scm::kStartPending)) {
    out.Line(service + " 正在启动。");
  } else {
    out.Line(RefusedStart(service, code) + service + " 现在：" + StateWords(reading) + "。");
  }
}

void ProgressLines::StartTypeChanged(const Text& service, bool accepted) {
  context_.io.out.Line(accepted ? "已把 " + service + " 设为自动启动。"
                                : WithErrorCode("无法把 " + service + " 设为自动启动", scm::LastError()) + "。");
}

void PrintWhyNotRunning(CtlContext& context, const AutoStartOutcome& outcome) {
  OutputSink& out = context.io.out;
  out.Line("有服务没有运行，原因：");
  for (const ServiceRef& ref : ServicesOf(context.bundle)) {
    const ServiceReading reading = ReadService(context.services, ref.name);
    if (reading.Is(scm::kRunning)) continue;
    out.Line(ref.name + " 现在的状态：" + StateWords(reading));
    Findings problems = DiagnoseServer(context.bundle, ref.server, ConsoleFront(CheckApacheConfiguration));
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const Finding& f) { return f.severity != Severity::Problem; }),
                   problems.end());
    out.Write(FindingLines(problems, false));
    const ServiceSetup* setup = outcome.SetupOf(ref.name);
    // The refusal is said unless a cause was found beyond the service's own
    // state; "already running" refuses a start of a service that was
    // starting or stopping: its state says more than that.
    const bool causeFound =
        std::any_of(problems.begin(), problems.end(), [](const Finding& f) { return !f.Kind().stateOnly; });
    if (!causeFound && setup && setup->startRefusal != 0 &&
        setup->startRefusal != scm::kErrorServiceAlreadyRunning) {
      out.Line(RefusedStart(ref.name, setup->startRefusal));
    }
  }
  out.Line("（运行 " + Text(context.io.program) + " doctor 查看全部检查结果）");
}
