#include "window/handlers/tooltips.h"

#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"

namespace {

Text Tooltip(const char* heading, const Findings& findings) {
  return ConcatText(heading, "\n", FindingLines(findings, false));
}

}  // namespace

Text ApacheBoxTooltip(const MainWindowContext& context) {
  return Tooltip("Apache服务的检查结果：", DiagnoseServer(context.state.bundle, Server::Apache));
}

Text MySqlBoxTooltip(const MainWindowContext& context) {
  return Tooltip("MySQL服务的检查结果：", DiagnoseServer(context.state.bundle, Server::MySql));
}

Text AutoStartButtonTooltip(const MainWindowContext& context) {
  Findings findings = DiagnoseRights();
  for (Finding& finding : DiagnoseBundle(context.state.bundle)) findings.push_back(std::move(finding));
  return Tooltip("自启之前的检查结果：", findings);
}
