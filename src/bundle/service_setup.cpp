#include "bundle/service_setup.h"

#include "support/system.h"
#include "svcctl/scm.h"

namespace {

ServiceSetup InstallAndStart(ServiceController& services, const Text& service, const Text& directory,
                             const ServerInstaller& installer, SetupProgress* progress) {
  ServiceSetup setup;
  setup.service = service;
  auto requestStart = [&] {
    const CallResult started = services.Start(service);
    ++setup.startRequests;
    setup.startAccepted = setup.startAccepted || bool(started);
    setup.startRefusal = started.Error();
    if (progress) progress->StartRequested(service, started);
  };
  setup.wasRegistered = bool(services.Exists(service));
  if (!setup.wasRegistered) {
    // With no directory there is no installer to run; the rest goes on.
    if (!directory.empty()) {
      setup.installerCommandLine = InstallerCommandLine(directory, installer);
      if (progress) progress->InstallerStarting(service, setup.installerCommandLine);
      const ProgramRun run = RunProgram(setup.installerCommandLine, true, kShowHidden, kInstallerOutputBytes);
      setup.installerStarted = run.started;
      setup.installerStartError = run.startError;
      setup.installerExitCode = run.exitCode;
      setup.installerOutput = run.output;
      if (progress) progress->InstallerEnded(service, setup.installerStarted);
    }
    requestStart();
  }
  if (!IsServiceRunning(services, service)) {
    setup.startTypeRequested = true;
    const CallResult changed = services.SetStartType(service, static_cast<int32_t>(scm::kAutoStart));
    setup.startTypeAccepted = bool(changed);
    if (progress) progress->StartTypeChanged(service, changed);
    requestStart();
  }
  return setup;
}

}  // namespace

Text InstallerPath(const Text& directory, const ServerInstaller& installer) {
  return ConcatText(directory, installer.program);
}

Text InstallerCommandLine(const Text& directory, const ServerInstaller& installer) {
  return ConcatText("\"", InstallerPath(directory, installer), "\"", installer.arguments);
}

AutoStartOutcome AutoStartServices(ServiceController& services, const Bundle& bundle, SetupProgress* progress) {
  AutoStartOutcome outcome;
  if (bundle.generation != Generation::Unknown) {
    outcome.apache = InstallAndStart(services, bundle.apacheServiceName, bundle.apacheDir, kApacheInstaller, progress);
  }
  outcome.mySql = InstallAndStart(services, bundle.MySqlServiceName(), bundle.mySqlDir, kMySqlInstaller, progress);
  outcome.bothRegistered = services.Exists(bundle.apacheServiceName) && services.Exists(bundle.MySqlServiceName());
  return outcome;
}

const ServiceSetup* AutoStartOutcome::SetupOf(const Text& service) const {
  if (apache && apache->service == service) return &*apache;
  return mySql.service == service ? &mySql : nullptr;
}

const ServiceRemoval* RemovalOutcome::Of(const Text& service) const {
  if (apache.service == service) return &apache;
  return mySql.service == service ? &mySql : nullptr;
}

RemovalOutcome RemoveServices(ServiceController& services, const Bundle& bundle) {
  RemovalOutcome outcome;
  outcome.apache.service = bundle.apacheServiceName;
  outcome.mySql.service = bundle.MySqlServiceName();
  for (ServiceRemoval* removal : {&outcome.apache, &outcome.mySql}) {
    services.Stop(removal->service);
    removal->deletion = services.Delete(removal->service);
  }
  // Gone only when the manager says so: one that cannot be asked proves nothing.
  for (ServiceRemoval* removal : {&outcome.apache, &outcome.mySql}) {
    removal->gone = !IsRegistered(services, removal->service);
  }
  return outcome;
}

bool IsServiceRunning(ServiceController& services, const Text& service) {
  return services.QueryState(service) == static_cast<int32_t>(scm::kRunning);
}

RunningStates ReadRunningStates(ServiceController& services, const Bundle& bundle) {
  RunningStates running;
  running.apache = !bundle.apacheServiceName.empty() && IsServiceRunning(services, bundle.apacheServiceName);
  running.mySql = IsServiceRunning(services, bundle.MySqlServiceName());
  return running;
}

Text AdminAddressToOpen(const Bundle& bundle, RunningStates running) {
  return running.Both() ? bundle.AdminAddress() : Text();
}
