#include "window/handlers/tooltips.h"

#include "diagnosis/diagnosis.h"
#include "diagnosis/diagnosis_stamp.h"
#include "diagnosis/report.h"
#include "window/front_wording.h"

namespace {

// How many quoted lines a problem shows in a tooltip.
constexpr size_t kEvidenceLinesEach = 2;

// Which of the window's ways can be clicked: the advice names only those,
// so findings worked out for other ones are not shown again.
Text FrontStamp(const FrontState& front) {
  Text stamp;
  for (bool enabled : {front.autoStartEnabled, front.uninstallEnabled, front.serverControlEnabled[0],
                       front.serverControlEnabled[1]}) {
    stamp += enabled ? '1' : '0';
  }
  return stamp;
}

ui::TooltipWork ServerBoxTooltip(const MainWindowContext& context, Server server) {
  const Bundle bundle = context.state.bundle;
  const FrontState front = MainWindowFront(context.window);
  return {ConcatText(TraitsOf(server).title, "服务的检查结果："),
          [bundle, server, front] { return ConcatText(FrontStamp(front), "\n", ServerStamp(bundle, server)); },
          [bundle, server, front] {
            return FindingLinesWithDecisiveEvidence(DiagnoseServer(bundle, server, front), kEvidenceLinesEach);
          }};
}

}  // namespace

ui::TooltipWork ApacheBoxTooltip(const MainWindowContext& context) { return ServerBoxTooltip(context, Server::Apache); }

ui::TooltipWork MySqlBoxTooltip(const MainWindowContext& context) { return ServerBoxTooltip(context, Server::MySql); }

ui::TooltipWork AutoStartButtonTooltip(const MainWindowContext& context) {
  const Bundle bundle = context.state.bundle;
  const FrontState front = MainWindowFront(context.window);
  return {"自启之前的检查结果：",
          [bundle, front] { return ConcatText(FrontStamp(front), "\n", BundleStamp(bundle)); },
          [bundle, front] {
            Findings findings = DiagnoseRights(front);
            for (Finding& finding : DiagnoseBundle(bundle, front)) findings.push_back(std::move(finding));
            return FindingLinesWithDecisiveEvidence(findings, kEvidenceLinesEach);
          }};
}
