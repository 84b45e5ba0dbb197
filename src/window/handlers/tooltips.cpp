#include "window/handlers/tooltips.h"

#include "window/program_state.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"

namespace {

Text Tooltip(const char* heading, const Findings& findings) {
  return ConcatText(heading, "\n", FindingLines(findings, false));
}

}  // namespace

Text ApacheBoxTooltip() { return Tooltip("Apache服务的检查结果：", DiagnoseServer(BundleFromState(), Server::Apache)); }

Text MySqlBoxTooltip() { return Tooltip("MySQL服务的检查结果：", DiagnoseServer(BundleFromState(), Server::MySql)); }

Text AutoStartButtonTooltip() {
  Findings findings = DiagnoseRights();
  for (Finding& finding : DiagnoseBundle(BundleFromState())) findings.push_back(std::move(finding));
  return Tooltip("自启之前的检查结果：", findings);
}
