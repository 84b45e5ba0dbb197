// What the diagnosis finds: one finding per thing looked at, with how bad
// it is, a short sentence for the user and the evidence behind it. Each
// kind of finding and each kind of evidence is a value of an enum; their
// stable names for scripts, their labels and what the code decides from
// them stand in one table each (finding_kinds.cpp).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/text.h"

enum class Severity { Ok, Warning, Problem };

enum class Subject { Rights, Bundle, Apache, MySql, ApachePorts, MySqlPort };

enum class FindingCode : uint8_t {
  // Rights and the bundle.
  RightsAdmin, RightsNoAdmin, RightsUnknown,
  BundleNoRoot, BundleRootUnrepresentable, BundleRootMissing, BundleRoot, BundleRootPercent,
  BundleNoLayout, BundleLayoutChosen, BundleLayout,
  BundleApacheMissing, BundleApacheElsewhere, BundleApache, BundleApacheInstallerMissing, BundleApacheInstaller,
  BundleApachePathTooLong,
  BundleMySqlMissing, BundleMySqlElsewhere, BundleMySql, BundleMySqlInstallerMissing, BundleMySqlInstaller,
  BundleMySqlPathTooLong,
  BundleAdmin, BundleAdminMissing,
  // A server's service.
  ServiceManagerUnreachable, ServiceUnnamed, ServiceNotRegistered, ServiceUnreadable, ServiceProgramUnchecked, ServiceProgram,
  ServiceForeignProgram, ServiceUnquotedPath, ServiceStartAuto, ServiceDisabled, ServiceNotAutomatic,
  ServiceMarkedForDelete, ServiceRunning, ServicePending, ServiceStartFailed, ServiceStopped, ServiceStoppedWithError,
  // The ports it serves.
  PortUnknown, PortNotListening, PortFree, PortOwn, PortHttpDriver, PortInUse, PortTaken,
  // Its program as the service manager starts it.
  ProgramPathExpanded, ProgramPathTooLong, ProgramMissing, ProgramNotAProgram, ProgramWrongMachine, ProgramDllMissing,
  // Apache's configuration and its own check.
  ApacheModuleWrongMachine, ApacheModulesNotChecked, ApacheConfigMissing, ApacheServerRootMissing, ApacheServerRootElsewhere,
  ApacheDocumentRootMissing, ApacheDocumentRootElsewhere, ApacheModuleMissing, ApacheConfigError,
  ApacheConfigVariable, ApacheConfigNotRead, ApachePortNot80, ApacheCheck, ApacheCheckSlow, ApacheCheckFailed,
  ApacheCheckNotRun,
  // MySQL's option files.
  MySqlOptionFileMissing, MySqlConfigNotRead, MySqlOptionError, MySqlOptionEscape, MySqlBasedirMissing, MySqlBasedirElsewhere,
  MySqlDatadirMissing, MySqlDatadirElsewhere, MySqlSystemTablesMissing, MySqlPortNot3306,
  // The servers' error logs.
  LogPortInUse, LogConfigSyntax, LogUnopenable, LogModuleLoadFailed, LogDatadirMissing, LogSystemTablesMissing,
  LogUnknownOption, LogInnoDbDataFileSize, LogInnoDbFileNotWritable, LogInnoDbFileMissing, LogInnoDbFileLocked, LogInnoDbOsError, LogInnoDbCorruption, LogError,
  // The Windows event log.
  EventServiceManager, EventServer,
};

// What code decides from a kind of finding.
struct FindingKind {
  FindingCode code;
  const char* name;  // stable for scripts (JSON) and tests: "service-foreign-program"
  // The server's program cannot be started as it is registered: a check
  // that runs the program (Apache's own) would say nothing more.
  bool aboutProgram = false;
  // It says only that the service is not running, no cause beyond that.
  bool stateOnly = false;
};
const FindingKind& KindOf(FindingCode code);
inline const char* CodeName(FindingCode code) { return KindOf(code).name; }

enum class EvidenceKey : uint8_t {
  Root, Origin, Candidate, Candidates, Generation, Path, Expected, Installer, Address, Service, BinaryPath,
  RegisteredProgram, BundleProgram, StartType, State, ExitCode, ExitMessage, ServiceExitCode, ProcessId, Program,
  Services, Port, Error, ExpandedProgram, PathLength, Machine, MissingDll, NeededBy, Runtime, Module, ConfigFile,
  ConfigLine, OldRoot, NewRoot, LogFile, LogLine, LogNextLine, Event, EventTime, Command, CheckOutput, CheckOutput2,
  CheckOutput3, CheckOutput4, CheckOutput5, Option, NamedFile, NamedLine,
};

struct EvidenceKind {
  EvidenceKey key;
  const char* name;   // stable for scripts (JSON): "log_line"
  const char* label;  // the Chinese label: "日志行"
  // What decides a problem: a quoted line of a log, a configuration, the
  // event log or a check, or the missing DLL. A tooltip shows only these.
  bool decisive = false;
};
const EvidenceKind& KindOf(EvidenceKey key);

// One piece of evidence: what it is and the value found.
struct Evidence {
  EvidenceKey key;
  Text value;
  friend bool operator==(const Evidence& a, const Evidence& b) = default;
};

struct Finding {
  Subject subject;
  Severity severity;
  FindingCode code;
  Text message;  // a short Chinese sentence
  std::vector<Evidence> evidence;

  // The value of a piece of evidence; empty when there is none.
  Text EvidenceOf(EvidenceKey key) const;
  const FindingKind& Kind() const { return KindOf(code); }
};

using Findings = std::vector<Finding>;

// A piece of evidence as it is found: the value is copied into the finding.
struct EvidenceItem {
  EvidenceKey key;
  std::string_view value;
};

// Adds a finding. Out of line, so that each place that finds something
// stays small: the pieces are copied here, once.
void AddFinding(Findings& findings, Subject subject, Severity severity, FindingCode code, Text message,
                std::initializer_list<EvidenceItem> evidence = {});
void AddFinding(Findings& findings, Subject subject, Severity severity, FindingCode code, Text message,
                std::vector<Evidence> evidence);

// The worst severity among the findings; Ok for none.
Severity WorstOf(const Findings& findings);
