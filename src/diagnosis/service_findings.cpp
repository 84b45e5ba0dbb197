#include "bundle/service_setup.h"
#include "diagnosis/finding_parts.h"
#include "diagnosis/program_paths.h"
#include "svcctl/scm.h"
#include "svcctl/service_labels.h"

namespace {

void AddRegistrationFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name,
                             const ServiceInspection& facts, const FrontState& front, Findings& findings) {
  const Text title = traits.ServiceTitle(name);
  const Text& binaryPath = facts.config.binaryPath;
  const Text program = ProgramOfCommandLine(binaryPath);
  const Text& dir = traits.DirectoryIn(bundle);
  const Text ours = dir.empty() ? Text() : InstallerPath(dir, traits.installer);
  std::vector<Evidence> evidence{{EvidenceKey::BinaryPath, binaryPath}, {EvidenceKey::RegisteredProgram, program}};
  if (ours.empty()) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceProgramUnchecked,
                        ConcatText(title, "已安装，程序是 ", program, "；没有找到本包的", traits.title,
                                   "目录，无法核对。"),
                        evidence);
  } else if (SameWindowsPath(program, ours)) {
    AddFinding(findings, traits.subject, Severity::Ok, FindingCode::ServiceProgram,
                        ConcatText(title, "已安装，程序就在本包里：", program), evidence);
  } else {
    evidence.push_back({EvidenceKey::BundleProgram, ours});
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ServiceForeignProgram,
                        ConcatText(title, "注册的是别处的程序：", program, "，不是本包的 ", ours,
                                   "。", front.wording->autoStartName,
                                   "不会重装已有的服务：", RemoveThenAutoStartAdvice(front)),
                        evidence);
  }
  if (HasUnquotedBlank(binaryPath)) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceUnquotedPath,
                        ConcatText("服务的程序路径含空格却没有加引号：", binaryPath,
                                   "。系统可能先运行空格之前那段路径上的其他程序。"),
                        {{EvidenceKey::BinaryPath, binaryPath}});
  }
  const uint32_t startType = facts.config.startType;
  std::vector<Evidence> startEvidence{{EvidenceKey::StartType, StartTypeWord(startType)}};
  if (startType == scm::kAutoStart) {
    AddFinding(findings, traits.subject, Severity::Ok, FindingCode::ServiceStartAuto, "启动类型：自动（随Windows启动）。",
                        startEvidence);
  } else if (startType == scm::kDisabled) {
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ServiceDisabled,
                        ConcatText("服务已被禁用，无法启动；", AutoStartAction(front), "会把它改为自动并启动。"),
                        startEvidence);
  } else {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceNotAutomatic,
                        ConcatText("启动类型是“", StartTypeWord(startType),
                                   "”，不会随Windows启动；服务没有运行时", AutoStartAction(front), "会把它改为自动。"),
                        startEvidence);
  }
  if (facts.markedForDelete.value_or(false)) {
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ServiceMarkedForDelete,
                        ConcatText("服务已标记为删除：它一停止就会被移除，在此之前不能重新安装。等它停止，并关闭打开它的程序"
                                   "（如“服务”管理窗口）后，再", AutoStartAction(front), "。"),
                        {});
  }
}

}  // namespace

void AddStateFinding(const ServerTraits& traits, const ServiceInspection& facts, const Text& errorLog, bool causesFound,
                     Findings& findings) {
  const uint32_t state = facts.status.currentState;
  const Text label = StateLabel(static_cast<int32_t>(state));
  std::vector<Evidence> evidence{{EvidenceKey::State, label}};
  if (state == scm::kRunning) {
    evidence.push_back({EvidenceKey::ProcessId, Number(facts.processId)});
    AddFinding(findings, traits.subject, Severity::Ok, FindingCode::ServiceRunning,
                        ConcatText("正在运行", facts.processId ? ConcatText("（进程ID ", Number(facts.processId), "）")
                                                                : Text(),
                                   "。"),
                        evidence);
    return;
  }
  if (state != scm::kStopped) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServicePending,
                        ConcatText("状态：", label, "。"), evidence);
    return;
  }
  const uint32_t exitCode = facts.status.win32ExitCode;
  if (exitCode == scm::kErrorServiceNeverStarted && facts.config.startType == scm::kAutoStart) {
    // A service set to start with Windows that has not run since: its start
    // was refused, or its program ended at once (the manager keeps this code
    // then).
    findings.push_back(
        {traits.subject, Severity::Problem, FindingCode::ServiceStartFailed,
         ConcatText("设为自动启动，却没有在运行，自开机以来也没有运行过：要么还没有启动过，要么启动请求被拒绝了，"
                    "或者程序启动后立刻退出了。",
                    causesFound ? Text("原因见下面的检查结果。")
                                : ConcatText("请查看", errorLog.empty() ? Text() : ConcatText(traits.title, "的错误日志 ", errorLog, " 和"),
                                             "Windows事件查看器（Windows日志 → 应用程序、系统）。")),
         evidence});
    return;
  }
  if (exitCode == 0 || exitCode == scm::kErrorServiceNeverStarted) {
    // The code a service keeps until its first start is no failure.
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceStopped,
                        exitCode == 0 ? Text("已停止。") : Text("已停止（自开机以来还没有启动过）。"), evidence);
    return;
  }
  const Text reason = SystemErrorText(exitCode);
  evidence.push_back({EvidenceKey::ExitCode, Number(exitCode)});
  evidence.push_back({EvidenceKey::ExitMessage, reason});
  Text message = ConcatText("已停止，退出代码 ", Number(exitCode));
  if (!reason.empty()) message = ConcatText(message, "（", WithoutFinalStop(reason), "）");
  if (exitCode == scm::kErrorServiceSpecificError) {
    const uint32_t own = facts.status.serviceSpecificExitCode;
    evidence.push_back({EvidenceKey::ServiceExitCode, Number(own)});
    message = ConcatText(message, "，", traits.title, "自己的错误码 ", Number(own));
  }
  if (!causesFound) {
    message = ConcatText(message, "。请查看",
                         errorLog.empty() ? Text() : ConcatText(traits.title, "的错误日志 ", errorLog, " 和"),
                         "Windows事件查看器（Windows日志 → 应用程序、系统）");
  }
  AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ServiceStoppedWithError, ConcatText(message, "。"),
                      evidence);
}

void AddServiceFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name, const ServiceInspection& facts,
                        const FrontState& front, Findings& findings) {
  AddRegistrationFindings(bundle, traits, name, facts, front, findings);
}
