#include "window/handlers/tooltips.h"

#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "window/front_wording.h"

namespace {

// How many quoted lines a problem shows in a tooltip.
constexpr size_t kEvidenceLinesEach = 2;

Text Tooltip(const Text& heading, const Findings& findings) {
  return ConcatText(heading, "\n", FindingLinesWithDecisiveEvidence(findings, kEvidenceLinesEach));
}

Text ServerBoxTooltip(const MainWindowContext& context, Server server) {
  return Tooltip(ConcatText(TraitsOf(server).title, "服务的检查结果："),
                 DiagnoseServer(context.state.bundle, server, MainWindowFront(context.window)));
}

}  // namespace

Text ApacheBoxTooltip(const MainWindowContext& context) { return ServerBoxTooltip(context, Server::Apache); }

Text MySqlBoxTooltip(const MainWindowContext& context) { return ServerBoxTooltip(context, Server::MySql); }

Text AutoStartButtonTooltip(const MainWindowContext& context) {
  const FrontState front = MainWindowFront(context.window);
  Findings findings = DiagnoseRights(front);
  for (Finding& finding : DiagnoseBundle(context.state.bundle, front)) findings.push_back(std::move(finding));
  return Tooltip("自启之前的检查结果：", findings);
}
