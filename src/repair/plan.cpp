#include "repair/plan.h"

#include <iterator>

#include "repair/plan_rows.h"

namespace {

// The rows: for each kind of finding with a certain, local fix its repair,
// for each without one its next step. A new repair is one row here and
// its planning function.
struct Row {
  FindingCode code;
  PlanRow plan;
};

constexpr Row kRows[] = {
    // The bundle was moved: its paths are rewritten to the new root.
    {FindingCode::ApacheServerRootMissing, PlanRelocation},
    {FindingCode::ApacheDocumentRootMissing, PlanRelocation},
    {FindingCode::MySqlBasedirMissing, PlanRelocation},
    {FindingCode::MySqlDatadirMissing, PlanRelocation},
    // A port that another program holds.
    {FindingCode::PortHttpDriver, PlanHttpServicesStop},
    {FindingCode::PortTaken, PlanPortHolderStop},
    // The server's own log: its port or InnoDB's files held, by this
    // bundle's server running outside its service where one runs.
    {FindingCode::LogPortInUse, PlanOwnServerEnd},
    {FindingCode::LogInnoDbFileLocked, PlanOwnServerEnd},
    {FindingCode::LogInnoDbFileNotWritable, PlanOwnServerEnd},
    // The service's registration and start type.
    {FindingCode::ServiceForeignProgram, PlanRegistration},
    {FindingCode::ProgramMissing, PlanRegistration},
    {FindingCode::ServiceUnquotedPath, PlanRegistration},
    {FindingCode::ServiceNotAutomatic, PlanAutomaticStart},
    {FindingCode::ServiceDisabled, PlanAutomaticStart},
    // MySQL's option files.
    {FindingCode::LogUnknownOption, PlanOptionCommentOut},
    {FindingCode::MySqlOptionError, PlanOptionFileEncoding},
    {FindingCode::LogInnoDbDataFileSize, PlanDataFileSize},
    // Next steps.
    {FindingCode::ApacheConfigError, StepOpenConfiguration},
    {FindingCode::LogConfigSyntax, StepOpenConfiguration},
    {FindingCode::ProgramDllMissing, StepRuntimeDownload},
    {FindingCode::BundleRootPercent, StepMoveTheBundle},
    {FindingCode::BundleRootUnrepresentable, StepMoveTheBundle},
    {FindingCode::ProgramPathExpanded, StepMoveTheBundle},
    {FindingCode::ProgramPathTooLong, StepMoveTheBundle},
    {FindingCode::BundleApachePathTooLong, StepMoveTheBundle},
    {FindingCode::BundleMySqlPathTooLong, StepMoveTheBundle},
    {FindingCode::ProgramWrongMachine, StepOtherWindows},
    {FindingCode::LogInnoDbCorruption, StepRestoreTheData},
    {FindingCode::LogInnoDbFileMissing, StepRestoreTheData},
    {FindingCode::MySqlSystemTablesMissing, StepUnpackAgain},
    {FindingCode::LogSystemTablesMissing, StepUnpackAgain},
    {FindingCode::BundleApacheMissing, StepUnpackAgain},
    {FindingCode::BundleMySqlMissing, StepUnpackAgain},
    {FindingCode::ServiceMarkedForDelete, StepWaitForDeletion},
};

// The server a finding is about: its subject's, or for the bundle's
// checks of a server's directory that server's.
std::optional<Server> ServerOf(const Finding& finding) {
  for (Server server : kServers) {
    const ServerTraits& traits = TraitsOf(server);
    if (finding.subject == traits.subject || finding.subject == traits.portSubject) return server;
    const ServerDirCodes& codes = traits.dirCodes;
    for (FindingCode code : {codes.missing, codes.elsewhere, codes.installerMissing, codes.pathTooLong}) {
      if (finding.code == code) return server;
    }
  }
  return std::nullopt;
}

}  // namespace

RepairPlan PlanRepairs(const Bundle& bundle, const Findings& findings) {
  PlanContext context(bundle);
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::Ok) continue;
    for (const Row& row : kRows) {
      if (row.code != finding.code) continue;
      const std::optional<Server> server = ServerOf(finding);
      if (server) {
        row.plan(context, *server, finding);
      } else {
        // The bundle's own findings (its root) concern both servers.
        for (Server each : kServers) row.plan(context, each, finding);
      }
    }
  }
  return std::move(context).Plan();
}

RepairPlan PlanFor(const RepairPlan& plan, Server server) {
  RepairPlan mine;
  for (const Repair& repair : plan.repairs) {
    if (repair.server == server) mine.repairs.push_back(repair);
  }
  for (const NextStep& step : plan.nextSteps) {
    if (!step.server || *step.server == server) mine.nextSteps.push_back(step);
  }
  return mine;
}
