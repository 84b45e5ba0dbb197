#include "window/handlers/control_checks.h"

#include "diagnosis/diagnosis.h"
#include "diagnosis/diagnosis_stamp.h"
#include "diagnosis/report.h"
#include "repair/plan.h"

namespace {

// How many quoted lines a problem shows.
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

}  // namespace

Text ChecksHeading(CheckedServer server) {
  return server ? ConcatText(TraitsOf(*server).title, "服务的检查结果：") : Text("自启之前的检查结果：");
}

Text ChecksStamp(const Bundle& bundle, const FrontState& front, CheckedServer server) {
  if (server) return ConcatText(FrontStamp(front), "\n", ServerStamp(bundle, *server));
  // The whole plan reads both servers too.
  Text stamp = ConcatText(FrontStamp(front), "\n", BundleStamp(bundle));
  for (Server each : kServers) stamp = ConcatText(stamp, "\n", ServerStamp(bundle, each));
  return stamp;
}

Findings CheckedFindings(const Bundle& bundle, const FrontState& front, CheckedServer server) {
  if (server) return DiagnoseServer(bundle, *server, front);
  Findings findings = DiagnoseRights(front);
  for (Finding& finding : DiagnoseBundle(bundle, front)) findings.push_back(std::move(finding));
  return findings;
}

Text CheckedLines(const Findings& findings) { return FindingLinesWithDecisiveEvidence(findings, kEvidenceLinesEach); }

RepairPlan ControlPlan(const Bundle& bundle, const FrontState& front, CheckedServer server, const Findings& findings) {
  if (server) return PlanFor(PlanRepairs(bundle, findings), *server);
  return PlanRepairs(bundle, Diagnose(bundle, front));
}
