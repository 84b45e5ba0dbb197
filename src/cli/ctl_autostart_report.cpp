#include "cli/ctl_autostart_report.h"

#include <algorithm>
#include <string>
#include <vector>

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

// The lines of a program's output, each on one line of ours (its control
// characters escaped), without the empty ones.
std::vector<Text> OutputLines(const Text& output) {
  std::vector<Text> lines;
  size_t begin = 0;
  while (begin < output.size()) {
    size_t end = output.find('\n', begin);
    if (end == Text::npos) end = output.size();
    Text line = output.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != Text::npos) lines.push_back(EscapeControlCharacters(line));
    begin = end + 1;
  }
  return lines;
}

// "Apache2.4 的安装程序以退出代码 1 结束，它的输出：" and the installer's own
// lines, when an installer of this run ended with an error.
void PrintInstallerFailure(OutputSink& out, const ServiceSetup& setup) {
  if (!setup.installerStarted || setup.installerExitCode == 0) return;
  const Text ended = setup.service + " 的安装程序以退出代码 " + std::to_string(setup.installerExitCode) + " 结束";
  const std::vector<Text> lines = OutputLines(setup.installerOutput);
  if (lines.empty()) {
    out.Line(ended + "，没有输出。");
    return;
  }
  out.Line(ended + "，它的输出：");
  for (const Text& line : lines) out.Line("  " + line);
}

}  // namespace

void ProgressLines::InstallerStarting(const Text& service, const Text& commandLine) {
  context_.io.out.Line("正在运行 " + service + " 的安装程序，等它结束：" + commandLine);
}

void ProgressLines::InstallerEnded(const Text& service, bool started) {
  context_.io.out.Line(started ? service + " 的安装程序已结束。" : service + " 的安装程序无法运行。");
}

void ProgressLines::StartRequested(const Text& service, const CallResult& accepted) {
  OutputSink& out = context_.io.out;
  if (accepted) {
    out.Line("已请求启动 " + service + "。");
    return;
  }
  const uint32_t code = accepted.Error();
  const ServiceReading reading = ReadService(context_.services, service);
  if (code == scm::kErrorServiceAlreadyRunning && reading.Is(scm::kRunning)) {
    out.Line(service + " 已在运行。");
  } else if (code == scm::kErrorServiceAlreadyRunning && reading.Is(scm::kStartPending)) {
    out.Line(service + " 正在启动。");
  } else {
    out.Line(RefusedStart(service, code) + service + " 现在：" + StateWords(reading) + "。");
  }
}

void ProgressLines::StartTypeChanged(const Text& service, const CallResult& accepted) {
  context_.io.out.Line(accepted ? "已把 " + service + " 设为自动启动。"
                                : WithErrorCode("无法把 " + service + " 设为自动启动", accepted.Error()) + "。");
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
    if (setup) PrintInstallerFailure(out, *setup);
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
