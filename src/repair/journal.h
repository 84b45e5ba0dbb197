// The record of the repairs applied to a bundle, kept as text in the
// bundle's root (kJournalName), so that a user can read what was changed
// and the tool can undo it: every step is written, and flushed to the
// disk, before it is taken, so that a repair cut off halfway can be found
// and rolled back at the next start. One line per step, fields separated
// by tabs (a tab, a line end or a backslash inside a field written as \t,
// \n, \\):
//
//   repair   <id>  <kind>  <server>  <title>
//   running  <service>  yes|no          whether the server's service ran before
//   file     <path>  <backup>  <before: size:hash>  <after: size:hash>
//   stopped  <service>                  a running service the repair stops
//   start-type  <service>  <from>  <to>
//   registration  <service>  <old program>  <old start type>  <old display name>
//   process  <id>  <program>
//   done | rolled-back | undone  <id>
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/call_result.h"
#include "support/text.h"

inline constexpr char kJournalName[] = "vemtra-repairs.txt";

// The journal's path in a bundle's root.
Text JournalPath(const Text& bundleRoot);

// What tells one file's bytes from another's: its size and a 64-bit hash.
Text FingerprintOf(std::string_view bytes);

struct JournalFile {
  Text path;
  Text backup;
  Text before;  // fingerprints
  Text after;
};

struct JournalStartType {
  Text service;
  uint32_t from = 0;
  uint32_t to = 0;
};

struct JournalRegistration {
  Text service;
  Text oldProgram;
  uint32_t oldStartType = 0;
  Text oldDisplayName;
};

struct JournalProcess {
  uint32_t id = 0;
  Text program;
};

enum class JournalEnd { Open, Done, RolledBack, Undone };

// One repair as the journal tells it.
struct JournalEntry {
  Text id;
  Text kind;
  Text server;
  Text title;
  std::vector<std::pair<Text, bool>> wasRunning;  // service, ran before
  std::vector<JournalFile> files;
  std::vector<Text> stopped;
  std::vector<JournalStartType> startTypes;
  std::vector<JournalRegistration> registrations;
  std::vector<JournalProcess> processes;
  JournalEnd end = JournalEnd::Open;
};

// The repairs in the journal, oldest first; nothing when it cannot be
// read (none when there is no journal).
std::optional<std::vector<JournalEntry>> ReadJournal(const Text& bundleRoot, CallResult* why = nullptr);

// Appends one step to the journal, flushed before it returns.
class JournalWriter {
 public:
  JournalWriter(Text bundleRoot, Text id) : path_(JournalPath(bundleRoot)), id_(std::move(id)) {}
  const Text& Id() const { return id_; }
  CallResult Begin(const Text& kind, const Text& server, const Text& title);
  CallResult WasRunning(const Text& service, bool running);
  CallResult File(const JournalFile& file);
  CallResult Stopped(const Text& service);
  CallResult StartType(const JournalStartType& change);
  CallResult Registration(const JournalRegistration& registration);
  CallResult Process(const JournalProcess& process);
  CallResult End(JournalEnd end);

 private:
  CallResult Line(std::initializer_list<std::string_view> fields);
  Text path_;
  Text id_;
};
