// A repair as a value: what it changes, worked out from a finding of the
// diagnosis before anything is touched, so that a front can show it, ask,
// and hand the very same value to the applying (repair/apply.h), which
// works the plan out again and applies nothing when it has changed since.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "diagnosis/findings.h"
#include "diagnosis/server_traits.h"
#include "repair/file_edit.h"
#include "support/text.h"

enum class RepairKind : uint8_t {
  RelocateBundle,      // the paths of the servers' files still at the bundle's old root
  StopHttpServices,    // Windows' services that serve HTTP through http.sys hold port 80
  StopOtherService,    // another service's program holds a port
  EndProcess,          // this bundle's own server runs outside its service and holds a port or its files
  MoveApachePort,      // an ordinary program holds Apache's port: Apache moves to a free one
  Reregister,          // the service is registered to another folder, a missing program or an unquoted path
  SetAutomatic,        // the service does not start with Windows
  CommentOutOption,    // mysqld stops on an option it does not know
  ReencodeOptionFile,  // my.ini saved as UTF-8 (with a byte order mark, or paths in UTF-8)
  SetDataFileSize,     // ibdata1's size differs from innodb_data_file_path
};

// The kind's stable name, for scripts and the journal ("relocate-bundle").
const char* RepairKindName(RepairKind kind);

// A file a repair rewrites: its bytes when the repair was worked out and
// the bytes it gets.
struct PlannedFile {
  Text path;
  Text before;
  Text after;
  std::vector<ChangedLine> lines;
  friend bool operator==(const PlannedFile&, const PlannedFile&) = default;
};

// A service's start type changed (scm start types: 2 automatic, 3 manual).
struct PlannedStartType {
  Text service;
  uint32_t from = 0;
  uint32_t to = 0;
  friend bool operator==(const PlannedStartType&, const PlannedStartType&) = default;
};

// A service registered again for this bundle, with its server's own
// installer: stopped, deleted, installed, started.
struct PlannedRegistration {
  Text service;
  Text oldBinaryPath;
  uint32_t oldStartType = 0;
  Text oldDisplayName;
  Text installerCommandLine;  // the bundle's installer that registers it anew
  friend bool operator==(const PlannedRegistration&, const PlannedRegistration&) = default;
};

// A process ended.
struct PlannedProcessEnd {
  uint32_t id = 0;
  Text program;
  friend bool operator==(const PlannedProcessEnd&, const PlannedProcessEnd&) = default;
};

struct Repair {
  RepairKind kind;
  Server server;  // the server it brings back
  FindingCode cause;
  Text title;     // one short sentence of what it does, for a menu and a list
  std::vector<PlannedFile> files;
  std::vector<Text> stoppedServices;  // services of other programs stopped (their start types below)
  std::vector<PlannedStartType> startTypes;
  std::optional<PlannedRegistration> registration;
  std::vector<PlannedProcessEnd> processes;
  friend bool operator==(const Repair&, const Repair&) = default;
};

// For a cause without a certain local fix: the one next step said where a
// repair would be.
enum class NextStepKind : uint8_t {
  OpenFile,          // the file to correct, at its line (a syntax error)
  OpenAddress,       // a page to open (the runtime's download page)
  Advice,            // what to do, as a sentence
};

struct NextStep {
  NextStepKind kind;
  std::optional<Server> server;  // none: the bundle's (both servers')
  FindingCode cause;
  Text title;   // the sentence
  Text target;  // OpenFile: the file; OpenAddress: the address
  int line = 0;
  friend bool operator==(const NextStep&, const NextStep&) = default;
};

struct RepairPlan {
  std::vector<Repair> repairs;
  std::vector<NextStep> nextSteps;
  friend bool operator==(const RepairPlan&, const RepairPlan&) = default;
};
