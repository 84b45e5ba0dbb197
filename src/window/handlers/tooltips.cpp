#include "window/handlers/tooltips.h"

#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "window/controls.h"

namespace {

using namespace controls;

// What the window offers now: its buttons and boxes that can be clicked.
FrontState WindowState(const ui::ControlModel& window) {
  FrontState front;
  front.autoStartEnabled = !window.Disabled(kAutoStartButton);
  front.uninstallEnabled = !window.Disabled(kUninstallButton);
  front.apacheBoxEnabled = !window.Disabled(kApacheBox);
  front.mySqlBoxEnabled = !window.Disabled(kMySqlBox);
  front.apacheCheck = CheckApacheConfiguration;
  return front;
}

// How many quoted lines a problem shows in a tooltip.
constexpr size_t kEvidenceLinesEach = 2;

Text Tooltip(const char* heading, const Findings& findings) {
  return ConcatText(heading, "\n", FindingLinesWithDecisiveEvidence(findings, kEvidenceLinesEach));
}

}  // namespace

Text ApacheBoxTooltip(const MainWindowContext& context) {
  return Tooltip("Apache服务的检查结果：", DiagnoseServer(context.state.bundle, Server::Apache, WindowState(context.window)));
}

Text MySqlBoxTooltip(const MainWindowContext& context) {
  return Tooltip("MySQL服务的检查结果：", DiagnoseServer(context.state.bundle, Server::MySql, WindowState(context.window)));
}

Text AutoStartButtonTooltip(const MainWindowContext& context) {
  const FrontState front = WindowState(context.window);
  Findings findings = DiagnoseRights(front);
  for (Finding& finding : DiagnoseBundle(context.state.bundle, front)) findings.push_back(std::move(finding));
  return Tooltip("自启之前的检查结果：", findings);
}
