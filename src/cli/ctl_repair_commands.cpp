// repair and undo: the repairs the diagnosis has a certain fix for, shown
// line by line and applied after a yes (or with --yes); the last repair
// taken back. A repair that was cut off is found first and finished or
// rolled back. Without administrator rights a repair that needs them is
// not tried: the command says how to run it and ends with 1 (a script gets
// no elevation prompt).
#include <string>

#include "cli/console_wording.h"
#include "cli/ctl_context.h"
#include "cli/ctl_recognition.h"
#include "diagnosis/advice.h"
#include "diagnosis/diagnosis.h"
#include "repair/apply.h"
#include "repair/describe.h"
#include "repair/plan.h"

namespace {

using namespace console_commands;

RepairProgress ProgressTo(CtlContext& context) {
  if (context.invocation.Has("--json")) return {};
  return [&context](const Text& step) {
    context.io.out.Line("  " + step);
    context.io.out.Flush();
  };
}

void PrintPlan(CtlContext& context, const RepairPlan& plan) {
  for (size_t i = 0; i < plan.repairs.size(); ++i) {
    context.io.out.Line(std::to_string(i + 1) + ". " + plan.repairs[i].title);
    for (const Text& line : RepairDetails(plan.repairs[i])) context.io.out.Line(line);
  }
  for (const NextStep& step : plan.nextSteps) context.io.out.Line(NextStepLine(step));
}

// A repair cut off halfway: rolled back with --yes, else as answered.
// False when it stays as it is (the user declined, or it failed).
bool SettleUnfinished(CtlContext& context, const FrontState& front) {
  const std::optional<JournalEntry> unfinished = UnfinishedRepair(context.bundle);
  if (!unfinished) return true;
  context.io.out.Line("上次的修复没有做完（" + unfinished->title + "）。");
  const bool yes = context.invocation.Has(kYes);
  if (!yes && AnsweredYes(context.io, "先按现在的情况把它做完？")) {
    const RepairOutcome finished = FinishUnfinished(context.bundle, front, ProgressTo(context));
    context.io.out.Line(finished.message);
    return finished.result == RepairResult::Done || finished.result == RepairResult::PlanChanged;
  }
  if (!yes && !AnsweredYes(context.io, "把它还原到修复前的样子？")) {
    context.io.out.Line("已取消，没有改动任何东西。");
    return false;
  }
  const UndoOutcome rolledBack = RollBackUnfinished(context.bundle, ProgressTo(context));
  context.io.out.Line(rolledBack.message);
  return rolledBack.done;
}

int ApplyAll(CtlContext& context, const FrontState& front, const RepairPlan& plan) {
  const bool json = context.invocation.Has("--json");
  bool allDone = true;
  Text outcomes;
  for (const Repair& repair : plan.repairs) {
    if (!json) context.io.out.Line("\n修复：" + repair.title);
    const RepairOutcome outcome = ApplyRepair(context.bundle, front, repair, ProgressTo(context));
    allDone &= outcome.result == RepairResult::Done;
    if (json) {
      outcomes = ConcatText(outcomes, outcomes.empty() ? "\n    " : ",\n    ", RepairOutcomeJson(repair, outcome));
    } else {
      context.io.out.Line(outcome.message);
      for (const Text& change : outcome.changes) context.io.out.Line("  " + change);
      if (outcome.result == RepairResult::PlanChanged) PrintPlan(context, outcome.newPlan);
      if (outcome.result == RepairResult::NeedsAdministrator) {
        context.io.out.Line("请在“以管理员身份运行”的命令提示符里再运行 " + Text(kProgram) + " repair。");
      }
    }
    // A repair that did not go as planned leaves the rest to a new look.
    if (outcome.result != RepairResult::Done && outcome.result != RepairResult::NotFixed) break;
  }
  if (json) context.io.out.Write("{\n  \"outcomes\": [" + outcomes + (outcomes.empty() ? "" : "\n  ") + "]\n}\n");
  if (allDone && !json) context.io.out.Line("\n修复完成。改动记录在 " + JournalPath(context.bundle.root) + "，可以用 " +
                                            kProgram + " undo 撤销上一次修复。");
  return allDone ? kCliSucceeded : kCliFailed;
}

}  // namespace

int RunRepair(CtlContext& context) {
  const Text complaint = UnrecognisedBundle(context.bundle, context.choice, true);
  if (!complaint.empty()) return Fail(context.io, "没有改动任何东西：" + complaint);
  const FrontState front = ConsoleFront(CheckApacheConfiguration);
  if (!SettleUnfinished(context, front)) return kCliFailed;
  const RepairPlan plan = PlanRepairs(context.bundle, Diagnose(context.bundle, front));
  const bool json = context.invocation.Has("--json");
  if (json && !context.invocation.Has(kYes)) {
    context.io.out.Write(RepairPlanJson(plan));  // the plan only: a script applies with --yes
    return plan.repairs.empty() && plan.nextSteps.empty() ? kCliSucceeded : kCliFailed;
  }
  if (plan.repairs.empty()) {
    if (!json) {
      context.io.out.Line(plan.nextSteps.empty() ? "没有发现能自动修复的问题。" : "没有能自动修复的问题；");
      PrintPlan(context, plan);
    } else {
      context.io.out.Write(RepairPlanJson(plan));
    }
    return plan.nextSteps.empty() ? kCliSucceeded : kCliFailed;
  }
  if (!json) {
    context.io.out.Line("可以这样修复（改动前会备份，之后可以用 " + Text(kProgram) + " undo 撤销）：");
    PrintPlan(context, plan);
  }
  if (!context.invocation.Has(kYes) && !AnsweredYes(context.io, "应用这些修复？")) {
    context.io.out.Line("已取消，没有改动任何东西。");
    return kCliFailed;
  }
  return ApplyAll(context, front, plan);
}

int RunUndo(CtlContext& context) {
  const std::optional<JournalEntry> last = LastUndoableRepair(context.bundle);
  if (!last) {
    if (std::optional<JournalEntry> unfinished = UnfinishedRepair(context.bundle)) {
      return Fail(context.io, "上次的修复没有做完（" + unfinished->title + "）：请先运行 " + kProgram + " repair 把它做完或还原。");
    }
    return Fail(context.io, "没有可以撤销的修复（" + JournalPath(context.bundle.root) + " 里没有记录）。");
  }
  context.io.out.Line("上次的修复：" + last->title);
  for (const Text& line : DescribeUndo(*last)) context.io.out.Line(line);
  if (!context.invocation.Has(kYes) && !AnsweredYes(context.io, "撤销它？")) {
    context.io.out.Line("已取消，没有改动任何东西。");
    return kCliFailed;
  }
  const UndoOutcome undone = UndoLastRepair(context.bundle, ProgressTo(context));
  if (!undone.done) return Fail(context.io, undone.message);
  context.io.out.Line(undone.message);
  return kCliSucceeded;
}
