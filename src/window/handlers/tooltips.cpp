#include "window/handlers/tooltips.h"

#include "window/front_wording.h"
#include "window/handlers/control_checks.h"

namespace {

// The last line of a tooltip whose control has a repair in its shortcut menu.
constexpr const char* kRepairHint = "右键可以修复\n";

ui::TooltipWork ControlTooltip(const MainWindowContext& context, CheckedServer server) {
  const Bundle bundle = context.state.bundle;
  const FrontState front = MainWindowFront(context.window);
  return {ChecksHeading(server), [bundle, server, front] { return ChecksStamp(bundle, front, server); },
          [bundle, server, front] {
            const Findings findings = CheckedFindings(bundle, front, server);
            const bool repairable = !ControlPlan(bundle, front, server, findings).repairs.empty();
            return ConcatText(CheckedLines(findings), repairable ? kRepairHint : "");
          }};
}

}  // namespace

ui::TooltipWork ApacheBoxTooltip(const MainWindowContext& context) { return ControlTooltip(context, Server::Apache); }

ui::TooltipWork MySqlBoxTooltip(const MainWindowContext& context) { return ControlTooltip(context, Server::MySql); }

ui::TooltipWork AutoStartButtonTooltip(const MainWindowContext& context) { return ControlTooltip(context, std::nullopt); }
