// The causes without a certain, local fix: each gets one next step, said
// where a repair would be (a file to open at its line, a page to open, or
// what to do), and nothing is touched.
#include <string>

#include "repair/plan_rows.h"
#include "servers/dll_lookup.h"
#include "servers/server_files.h"
#include "support/files.h"

namespace {

// Microsoft's page of the Visual C++ runtime packages, and of the
// Universal C Runtime's update.
constexpr const char* kVisualCppRuntimePage = "https://learn.microsoft.com/zh-cn/cpp/windows/latest-supported-vc-redist";
constexpr const char* kUniversalCRuntimePage = "https://support.microsoft.com/zh-cn/help/2999226";

}  // namespace

NextStep AdviceStep(Server server, const Finding& finding, Text sentence) {
  return NextStep{NextStepKind::Advice, server, finding.code, std::move(sentence), Text(), 0};
}

void StepOpenConfiguration(PlanContext& context, Server server, const Finding& finding) {
  // The configuration's own line, or the one the log names.
  Text file = finding.EvidenceOf(EvidenceKey::ConfigFile);
  const Text configLine = finding.EvidenceOf(EvidenceKey::ConfigLine);
  std::optional<int32_t> line = ParseInt(std::string_view(configLine).substr(0, configLine.find(':')));
  if (file.empty()) {
    const Text named = finding.EvidenceOf(EvidenceKey::NamedFile);
    if (named.empty()) return;
    file = ResolveWindowsPath(TraitsOf(server).DirectoryIn(context.TheBundle()), named);
    line = ParseInt(finding.EvidenceOf(EvidenceKey::NamedLine));
  }
  if (!IsFile(file)) return;
  const int at = line.value_or(0);
  context.Add(NextStep{NextStepKind::OpenFile, server, finding.code,
                       ConcatText("打开 ", LastPathPart(file), at > 0 ? ConcatText("（第 ", std::to_string(at), " 行）") : Text(),
                                  "，改正它"),
                       file, at});
}

void StepRuntimeDownload(PlanContext& context, Server server, const Finding& finding) {
  const Text dll = finding.EvidenceOf(EvidenceKey::MissingDll);
  const std::optional<RuntimePackage> package = RuntimePackageOf(dll);
  if (!package) return;
  const bool universal = package->id == RuntimePackageId::UniversalCRuntime;
  context.Add(NextStep{NextStepKind::OpenAddress, server, finding.code,
                       ConcatText("打开微软的下载页面，安装 ", finding.EvidenceOf(EvidenceKey::Runtime)),
                       universal ? kUniversalCRuntimePage : kVisualCppRuntimePage, 0});
}

void StepMoveTheBundle(PlanContext& context, Server server, const Finding& finding) {
  context.Add(AdviceStep(server, finding,
                         "把Vemtra目录移到或改名为短的、只用英文字母和数字的路径（如 C:\\vemtra_pro），再看这里的修复"));
}

void StepOtherWindows(PlanContext& context, Server server, const Finding& finding) {
  context.Add(AdviceStep(server, finding, "这台Windows是32位的：请换用32位的Vemtra"));
}

void StepRestoreTheData(PlanContext& context, Server server, const Finding& finding) {
  context.Add(AdviceStep(server, finding,
                         "MySQL的数据文件缺失或损坏：请从备份恢复 data 目录（本程序不会改动数据文件）"));
}

void StepUnpackAgain(PlanContext& context, Server server, const Finding& finding) {
  context.Add(AdviceStep(server, finding, "从Vemtra的安装包里重新取出缺少的目录"));
}

void StepWaitForDeletion(PlanContext& context, Server server, const Finding& finding) {
  context.Add(AdviceStep(server, finding,
                         "服务已标记为删除：关闭“服务”窗口和“事件查看器”（它们会让服务留着），等它停下后再自启"));
}
