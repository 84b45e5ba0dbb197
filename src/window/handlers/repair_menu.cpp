#include "window/handlers/repair_menu.h"

#include <functional>
#include <memory>
#include <optional>

#include "repair/apply.h"
#include "repair/describe.h"
#include "support/system.h"
#include "ui/background_work.h"
#include "window/controls.h"
#include "window/front_wording.h"
#include "window/handlers/control_checks.h"
#include "window/handlers/repair_actions.h"

namespace {

// What the menu offers, worked out off the window's thread.
struct MenuFacts {
  RepairPlan plan;
  std::optional<JournalEntry> lastRepair;
  Text findings;  // the heading and lines, for the clipboard
};

struct MenuItem {
  MenuEntry entry;
  std::function<void()> choose;  // none for a greyed entry or a separator
};

std::vector<MenuItem> MenuItems(MainWindowContext& context, const MenuFacts& facts) {
  std::vector<MenuItem> items;
  if (facts.plan.repairs.empty()) items.push_back({{"没有可以自动修复的问题", true}, {}});
  for (const Repair& repair : facts.plan.repairs) {
    items.push_back({{repair.title}, [&context, repair] { ConfirmRepair(context, repair); }});
  }
  for (const NextStep& step : facts.plan.nextSteps) {
    const bool adviceOnly = step.kind == NextStepKind::Advice;
    items.push_back({{NextStepLine(step), adviceOnly}, adviceOnly ? std::function<void()>() : [step] { OpenNextStep(step); }});
  }
  items.push_back({{Text(), false, true}, {}});
  if (facts.lastRepair) {
    items.push_back({{"撤销上次修复"}, [&context, last = *facts.lastRepair] { ConfirmUndo(context, last); }});
  } else {
    items.push_back({{"撤销上次修复", true}, {}});
  }
  items.push_back({{"复制诊断信息"}, [findings = facts.findings] { PutOnClipboard(findings); }});
  return items;
}

void ShowRepairMenu(MainWindowContext& context, const MenuFacts& facts, ScreenPoint at) {
  const std::vector<MenuItem> items = MenuItems(context, facts);
  std::vector<MenuEntry> entries;
  for (const MenuItem& item : items) entries.push_back(item.entry);
  const int chosen = ShowMenu(entries, at);
  if (chosen < 0 || chosen >= static_cast<int>(items.size())) return;
  const MenuItem& item = items[static_cast<size_t>(chosen)];
  if (item.choose && !item.entry.greyed) item.choose();
}

void OpenRepairMenu(MainWindowContext& context, const char* control, CheckedServer server) {
  // One menu at a time: asking again while its plan is worked out changes
  // nothing.
  if (context.state.repairMenuComing) return;
  context.state.repairMenuComing = true;
  const Bundle bundle = context.state.bundle;
  const FrontState front = MainWindowFront(context.window);
  const ScreenPoint at = context.window.MenuPoint();
  auto facts = std::make_shared<MenuFacts>();
  ui::RunInBackground(
      [bundle, front, server, facts] {
        const Findings findings = CheckedFindings(bundle, front, server);
        facts->plan = ControlPlan(bundle, front, server, findings);
        facts->lastRepair = LastUndoableRepair(bundle);
        facts->findings = ConcatText(ChecksHeading(server), "\n", CheckedLines(findings));
      },
      [&context, control, facts, at] {
        context.state.repairMenuComing = false;
        if (context.window.UserStillAt(control)) ShowRepairMenu(context, *facts, at);
      });
}

}  // namespace

void OnApacheBoxMenu(MainWindowContext& context) { OpenRepairMenu(context, controls::kApacheBox, Server::Apache); }
void OnMySqlBoxMenu(MainWindowContext& context) { OpenRepairMenu(context, controls::kMySqlBox, Server::MySql); }
void OnAutoStartMenu(MainWindowContext& context) { OpenRepairMenu(context, controls::kAutoStartButton, std::nullopt); }
