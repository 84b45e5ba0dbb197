// What vemtra-ctl autostart says while it works and when a service does
// not end up running.
#pragma once

#include "bundle/service_setup.h"
#include "cli/ctl_context.h"

// Each step of the auto-start as it is taken; a refused start names the
// state the service is really in.
class ProgressLines final : public SetupProgress {
 public:
  explicit ProgressLines(CtlContext& context) : context_(context) {}

  void InstallerStarting(const Text& service, const Text& commandLine) override;
  void InstallerEnded(const Text& service, bool started) override;
  void StartRequested(const Text& service, const CallResult& accepted) override;
  void StartTypeChanged(const Text& service, const CallResult& accepted) override;

 private:
  CtlContext& context_;
};

// Why each service that does not run is not running: its state now, the
// problems the diagnosis finds for it, an installer of this run that ended
// with an error (its exit code and its own output), and where the
// diagnosis finds nothing, the error that refused its last start request
// with the system's text for it (unless the refusal only said that the
// service was already active).
// Never an empty list: every service that does not run has its state line.
void PrintWhyNotRunning(CtlContext& context, const AutoStartOutcome& outcome);
