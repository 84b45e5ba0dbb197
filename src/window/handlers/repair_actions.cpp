#include "window/handlers/repair_actions.h"

#include <memory>
#include <optional>
#include <string>

#include "repair/apply.h"
#include "repair/describe.h"
#include "support/machine.h"
#include "support/system.h"
#include "ui/background_work.h"
#include "window/front_wording.h"

namespace {

constexpr const char* kRepairTitle = "修复";
constexpr const char* kUndoTitle = "撤销上次修复";

Text Joined(const std::vector<Text>& lines) {
  Text joined;
  for (const Text& line : lines) joined = ConcatText(joined, "\n", line);
  return joined;
}

// "（错误 5）：拒绝访问。"
Text ErrorWords(uint32_t error) {
  const Text words = SystemErrorText(error);
  return ConcatText("（错误 ", std::to_string(error), "）", words.empty() ? "" : "：", words);
}

// The plan as it is now, for a repair that changed since it was confirmed.
Text PlanLines(const RepairPlan& plan) {
  if (plan.repairs.empty() && plan.nextSteps.empty()) return "\n现在没有可以自动修复的问题。";
  Text lines = "\n现在的情况：";
  for (const Repair& repair : plan.repairs) lines = ConcatText(lines, "\n", repair.title, Joined(RepairDetails(repair)));
  for (const NextStep& step : plan.nextSteps) lines = ConcatText(lines, "\n", NextStepLine(step));
  return lines;
}

// Opens this program again as administrator and closes this window; the
// user may refuse.
void ReopenAsAdministrator(MainWindowContext& context) {
  const CallResult started = RunElevated(OwnProgramPath(), Text());
  if (started) {
    context.window.Close();
  } else if (started.Error() != kErrorElevationRefused) {
    ShowMessage(ConcatText("没有以管理员身份打开本程序", ErrorWords(started.Error())), kButtonsOk, kRepairTitle);
  }
}

void ShowRepairOutcome(MainWindowContext& context, const RepairOutcome& outcome) {
  Text message = outcome.message;
  for (const Text& change : outcome.changes) message = ConcatText(message, "\n  ", change);
  if (outcome.result == RepairResult::PlanChanged) message += PlanLines(outcome.newPlan);
  if (outcome.result != RepairResult::NeedsAdministrator) {
    ShowMessage(message, kButtonsOk, kRepairTitle);
    return;
  }
  message += "\n\n以管理员身份重新打开本程序？";
  if (ShowMessage(message, kButtonsOkCancel, kRepairTitle) == kAnswerOk) ReopenAsAdministrator(context);
}

// Runs the repair off the window's thread and says how it went.
template <class Apply>
void RepairInBackground(MainWindowContext& context, Apply apply) {
  auto outcome = std::make_shared<RepairOutcome>();
  ui::RunInBackground([apply, outcome] { *outcome = apply(); },
                      [&context, outcome] { ShowRepairOutcome(context, *outcome); });
}

// Runs the undoing off the window's thread and says how it went.
template <class Undo>
void UndoInBackground(Undo undo, const char* title) {
  auto outcome = std::make_shared<UndoOutcome>();
  ui::RunInBackground([undo, outcome] { *outcome = undo(); },
                      [outcome, title] { ShowMessage(outcome->message, kButtonsOk, title); });
}

}  // namespace

void ConfirmRepair(MainWindowContext& context, const Repair& repair) {
  const Text question =
      ConcatText(repair.title, Joined(RepairDetails(repair)), "\n改动前会备份，可以用“撤销上次修复”还原。");
  if (ShowMessage(question, kButtonsOkCancel, kRepairTitle) != kAnswerOk) return;
  const Bundle bundle = context.state.bundle;
  const FrontState front = MainWindowFront(context.window);
  RepairInBackground(context, [bundle, front, repair] { return ApplyRepair(bundle, front, repair); });
}

void ConfirmUndo(MainWindowContext& context, const JournalEntry& last) {
  const Text question = ConcatText("撤销上次的修复：", last.title, Joined(DescribeUndo(last)));
  if (ShowMessage(question, kButtonsOkCancel, kUndoTitle) != kAnswerOk) return;
  const Bundle bundle = context.state.bundle;
  UndoInBackground([bundle] { return UndoLastRepair(bundle); }, kUndoTitle);
}

void OpenNextStep(const NextStep& step) {
  const CallResult opened = OpenUrl(step.target);
  if (!opened) ShowMessage(ConcatText("没有打开 ", step.target, ErrorWords(opened.Error())), kButtonsOk, kRepairTitle);
}

void OfferToSettleUnfinished(MainWindowContext& context) {
  const Bundle bundle = context.state.bundle;
  if (bundle.root.empty()) return;
  const std::optional<JournalEntry> unfinished = UnfinishedRepair(bundle);
  if (!unfinished) return;
  const Text finish = ConcatText("上次的修复没有做完（", unfinished->title,
                                 "）。\n先按现在的情况把它做完？\n点“确定”做完它；点“取消”可以改为还原。");
  if (ShowMessage(finish, kButtonsOkCancel, kRepairTitle) == kAnswerOk) {
    const FrontState front = MainWindowFront(context.window);
    RepairInBackground(context, [bundle, front] { return FinishUnfinished(bundle, front); });
    return;
  }
  const Text rollBack = "把上次没有做完的修复还原到修复前的样子？\n点“确定”还原；点“取消”以后再说。";
  if (ShowMessage(rollBack, kButtonsOkCancel, kRepairTitle) != kAnswerOk) return;
  UndoInBackground([bundle] { return RollBackUnfinished(bundle); }, kRepairTitle);
}
