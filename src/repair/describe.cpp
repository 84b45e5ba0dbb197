#include "repair/describe.h"

#include <string>

#include "diagnosis/report.h"
#include "repair/service_steps.h"

namespace {

// How much of a changed line is shown.
constexpr size_t kShownLineBytes = 160;

Text Shown(std::string_view line) {
  Text escaped = EscapeControlCharacters(line);
  if (escaped.size() <= kShownLineBytes) return escaped;
  // Cut at a character's end: GBK lead bytes are 0x81-0xFE.
  size_t cut = 0;
  while (cut < kShownLineBytes) cut += static_cast<unsigned char>(escaped[cut]) >= 0x81 ? 2 : 1;
  return ConcatText(escaped.substr(0, cut), "…");
}

constexpr const char* kResultNames[] = {"done", "not-fixed", "plan-changed", "failed", "needs-administrator", "busy"};

Text JsonList(const std::vector<Text>& items) {
  Text json = "[";
  for (size_t i = 0; i < items.size(); ++i) json = ConcatText(json, i ? ", " : "", JsonString(items[i]));
  return json + "]";
}

Text RepairJson(const Repair& repair) {
  return ConcatText("{", JsonMember("kind", RepairKindName(repair.kind)), ", ",
                    JsonMember("server", TraitsOf(repair.server).key), ", ",
                    JsonMember("cause", KindOf(repair.cause).name), ", ", JsonMember("title", repair.title),
                    ", \"details\": ", JsonList(RepairDetails(repair)), "}");
}

}  // namespace

std::vector<Text> RepairDetails(const Repair& repair) {
  std::vector<Text> lines;
  for (const PlannedFile& file : repair.files) {
    lines.push_back(ConcatText("  改 ", file.path, "（先备份）："));
    for (const ChangedLine& line : file.lines) {
      const bool markOnly = line.before.size() == line.after.size() + 3 && line.before.substr(3) == line.after &&
                            line.before.rfind("\xEF\xBB\xBF", 0) == 0;
      lines.push_back(markOnly ? ConcatText("    第 ", std::to_string(line.line), " 行：去掉开头的UTF-8 BOM")
                               : ConcatText("    第 ", std::to_string(line.line), " 行：", Shown(line.before), "  →  ",
                                            Shown(line.after)));
    }
  }
  for (const Text& service : repair.stoppedServices) lines.push_back(ConcatText("  停止服务 ", service));
  for (const PlannedStartType& change : repair.startTypes) {
    lines.push_back(ConcatText("  服务 ", change.service, " 的启动类型：", StartTypeWords(change.from), " → ",
                               StartTypeWords(change.to)));
  }
  if (repair.registration) {
    lines.push_back(ConcatText("  删除服务 ", repair.registration->service, "（现在的程序：",
                               repair.registration->oldBinaryPath, "），再运行 ",
                               repair.registration->installerCommandLine, " 注册它"));
  }
  for (const PlannedProcessEnd& process : repair.processes) {
    lines.push_back(ConcatText("  结束进程 ", std::to_string(process.id), "（", process.program, "）"));
  }
  return lines;
}

std::vector<Text> DescribeUndo(const JournalEntry& entry) {
  std::vector<Text> lines;
  for (const JournalFile& file : entry.files) lines.push_back(ConcatText("  还原 ", file.path, "（从 ", file.backup, "）"));
  for (const JournalStartType& change : entry.startTypes) {
    lines.push_back(ConcatText("  把服务 ", change.service, " 的启动类型改回去"));
  }
  for (const Text& service : entry.stopped) lines.push_back(ConcatText("  重新启动服务 ", service));
  for (const JournalRegistration& registration : entry.registrations) {
    lines.push_back(ConcatText("  把服务 ", registration.service, " 注册回 ", registration.oldProgram));
  }
  return lines;
}

Text NextStepLine(const NextStep& step) {
  switch (step.kind) {
    case NextStepKind::OpenAddress: return ConcatText("下一步：", step.title, "（", step.target, "）");
    case NextStepKind::OpenFile: return ConcatText("下一步：", step.title, "（", step.target, "）");
    case NextStepKind::Advice: break;
  }
  return ConcatText("下一步：", step.title);
}

Text RepairPlanJson(const RepairPlan& plan) {
  Text json = "{\n  \"repairs\": [";
  for (size_t i = 0; i < plan.repairs.size(); ++i) {
    json = ConcatText(json, i ? ",\n    " : "\n    ", RepairJson(plan.repairs[i]));
  }
  json = ConcatText(json, plan.repairs.empty() ? "" : "\n  ", "],\n  \"next_steps\": [");
  for (size_t i = 0; i < plan.nextSteps.size(); ++i) {
    const NextStep& step = plan.nextSteps[i];
    json = ConcatText(json, i ? ",\n    " : "\n    ", "{",
                      JsonMember("server", step.server ? TraitsOf(*step.server).key : ""), ", ",
                      JsonMember("cause", KindOf(step.cause).name), ", ", JsonMember("title", step.title), ", ",
                      JsonMember("target", step.target), ", \"line\": ", std::to_string(step.line), "}");
  }
  return ConcatText(json, plan.nextSteps.empty() ? "" : "\n  ", "]\n}\n");
}

Text RepairOutcomeJson(const Repair& repair, const RepairOutcome& outcome) {
  return ConcatText("{", JsonMember("kind", RepairKindName(repair.kind)), ", ",
                    JsonMember("server", TraitsOf(repair.server).key), ", ",
                    JsonMember("result", kResultNames[static_cast<int>(outcome.result)]), ", ",
                    JsonMember("message", outcome.message), ", \"changes\": ", JsonList(outcome.changes), "}");
}
