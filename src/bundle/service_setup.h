// Installing, starting, stopping and removing the bundle's two services as
// values: each step's outcome is returned, and a progress observer hears
// of each step before it runs. The window's handlers and the console
// program both work through these functions.
#pragma once

#include <cstdint>
#include <optional>

#include "bundle/bundle.h"
#include "support/call_result.h"
#include "support/text.h"
#include "svcctl/service_controller.h"

// A server's own installer: its program inside the server directory and
// the arguments that make it register the service.
struct ServerInstaller {
  const char* program;
  const char* arguments;
};
inline constexpr ServerInstaller kApacheInstaller = {"\\bin\\httpd.exe", " -k install"};
inline constexpr ServerInstaller kMySqlInstaller = {"\\bin\\mysqld.exe", "  install"};

// The installer program's full path inside `directory`.
Text InstallerPath(const Text& directory, const ServerInstaller& installer);

// The command line that runs an installer inside `directory`: the program's
// full path quoted as the first token, then the arguments as given.
Text InstallerCommandLine(const Text& directory, const ServerInstaller& installer);

// Told about each step before it is taken, so that a front can say what
// it is waiting for. Every call has a default that does nothing.
class SetupProgress {
 public:
  virtual void InstallerStarting(const Text& /*service*/, const Text& /*commandLine*/) {}
  virtual void InstallerEnded(const Text& /*service*/, bool /*started*/) {}
  // The request's result: false when refused, with the refusal's error.
  virtual void StartRequested(const Text& /*service*/, const CallResult& /*accepted*/) {}
  virtual void StartTypeChanged(const Text& /*service*/, const CallResult& /*accepted*/) {}

 protected:
  ~SetupProgress() = default;
};

// At most this much of what an installer writes is kept.
inline constexpr size_t kInstallerOutputBytes = 8192;

// What happened to one service in the auto-start.
struct ServiceSetup {
  Text service;
  bool wasRegistered = false;
  Text installerCommandLine;  // empty when no installer ran
  bool installerStarted = false;
  uint32_t installerStartError = 0;  // the system's error when the installer could not be started
  uint32_t installerExitCode = 0;    // once it has ended
  Text installerOutput;              // its standard output and error, at most kInstallerOutputBytes
  int startRequests = 0;
  bool startAccepted = false;     // some start request was accepted
  uint32_t startRefusal = 0;      // the error code that refused the last start request; 0 when it was accepted
  bool startTypeRequested = false;
  bool startTypeAccepted = false;
};

struct AutoStartOutcome {
  std::optional<ServiceSetup> apache;  // none when the generation is unknown
  ServiceSetup mySql;
  bool bothRegistered = false;  // both services exist afterwards

  // What happened to the named service; none when it was not set up.
  const ServiceSetup* SetupOf(const Text& service) const;
};

// The auto-start: for Apache (only with a known generation) and then MySQL,
// run the installer when the service is missing (never with an empty
// directory; hidden, waiting for it without a time limit, with what it
// writes captured) and ask for a start; when the service does not run then,
// make it start automatically and ask for a start again. Afterwards ask
// whether both services exist.
AutoStartOutcome AutoStartServices(ServiceController& services, const Bundle& bundle,
                                   SetupProgress* progress = nullptr);

// What became of one service in the removal.
struct ServiceRemoval {
  Text service;
  bool gone = false;
  CallResult deletion;  // the deletion request's result
};

struct RemovalOutcome {
  ServiceRemoval apache;
  ServiceRemoval mySql;
  // What became of the named service; none when it was not removed here.
  const ServiceRemoval* Of(const Text& service) const;
};

// Stops and deletes Apache, then MySQL, without waiting between the
// requests; then asks whether each is gone (the manager says there is no
// such service).
RemovalOutcome RemoveServices(ServiceController& services, const Bundle& bundle);

// Whether the service reports the running state (the only state that
// counts as running).
bool IsServiceRunning(ServiceController& services, const Text& service);

// Whether each of the bundle's services runs, as one look shows it (the
// window's two check boxes, or a reading of both states).
struct RunningStates {
  bool apache = false;
  bool mySql = false;
  bool Both() const { return apache && mySql; }
  bool Neither() const { return !apache && !mySql; }
};

// Both states read from the manager; Apache's counts as not running while
// no layout gave it a name.
RunningStates ReadRunningStates(ServiceController& services, const Bundle& bundle);

// The phpMyAdmin page may be opened only while both services run: the
// address to open then, else empty (also for an unknown generation).
Text AdminAddressToOpen(const Bundle& bundle, RunningStates running);
