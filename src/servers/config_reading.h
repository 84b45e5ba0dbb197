// What both configuration readers share of their reading: the files read
// (each once, in order), the chain of files and folders being included
// (the loop guard and the depth), the bounds that keep the reading's
// memory and time in check, and the facts of what the reading left out.
// A bound reached is never a problem of the configuration: the servers
// themselves read on, so the readers say it as a ReadingLimit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "servers/config_access.h"
#include "servers/server_files.h"
#include "support/text.h"

enum class ReadingLimitKind {
  FileCut,        // a file over kMaxConfigFileBytes: only its first whole lines were read; detail: the file;
                  // where: its first line not read; done: the bytes read; whole: the file's size
  LineTooLong,    // a line over the reader's bound (joined with its continuations, variables expanded) was
                  // not read; where: the line (its text cut at the bound); done: the bound
  FilesBound,     // kMaxConfigFileReads files were read or tried (or a wildcard matched more): from
                  // `detail` on nothing more was read; where: the line naming it; done: the files read
                  // or tried (the wildcard's matches)
  BytesBound,     // kMaxConfigBytes were read in all files together: the same
  LinesBound,     // kMaxConfigLines were read in all files together: nothing more was read; where: the
                  // first line not read; done: the lines read
  ProblemsBound,  // kMaxConfigProblems were listed: the reading went on, further problems were not listed;
                  // where: the first not listed; done: the problems listed
};

struct ReadingLimit {
  ReadingLimitKind kind;
  Text detail;
  SourceLine where;
  uint64_t done = 0;
  uint64_t whole = 0;  // the whole that `done` is part of, where known (a file's size); else 0
};

// The bounds. Real bundles stay far below them: an Include of a folder or a
// wildcard of 5,000 files is read whole.
inline constexpr int kMaxConfigFileReads = 16384;
inline constexpr uint64_t kMaxConfigBytes = 64 * 1024 * 1024;
inline constexpr int kMaxConfigLines = 1000000;
inline constexpr size_t kMaxConfigProblems = 200;

// Whether a table of rules, one for each kind of problem, holds every kind
// once and in the order of the kinds, so that a kind's rule is found by its
// value: `kinds` is the number of kinds.
template <class Rule, size_t N>
constexpr bool RulesFollowTheKinds(const Rule (&rules)[N], size_t kinds) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<size_t>(rules[i].kind) != i) return false;
  }
  return N == kinds;
}

class ConfigReading {
 public:
  ConfigReading(const ConfigAccess& access, std::vector<Text>& filesRead, std::vector<ReadingLimit>& limits)
      : access_(access), filesRead_(filesRead), limits_(limits) {}

  // A file for the reading, named at `where` (a file of the server's own
  // list: a SourceLine of line 0): nothing when it is no readable
  // file, or when a bound ends the reading there (Stopped() then holds,
  // the limit said). Of a file over kMaxConfigFileBytes only its whole
  // lines come back, the limit said.
  std::optional<ConfigFileText> Read(const Text& path, const SourceLine& where);

  // Whether a bound ended the reading: nothing more is read.
  bool Stopped() const { return stopped_; }

  // Ends the reading at a bound, the limit said (once).
  void Stop(ReadingLimitKind kind, std::string_view detail, const SourceLine& where, uint64_t done);

  // A limit that does not end the reading (a line left out).
  void Say(ReadingLimit limit) { limits_.push_back(std::move(limit)); }

  // One step into the chain of includes, for as long as it lives: a file
  // being read (recorded among the files read, once) or a folder whose
  // files are.
  class Level {
   public:
    explicit Level(std::vector<Text>& chain) : chain_(chain) {}
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() { chain_.pop_back(); }

   private:
    std::vector<Text>& chain_;
  };
  [[nodiscard]] Level EnterFile(const Text& path);
  [[nodiscard]] Level EnterFolder(const Text& path);

  // The loop guard: whether `path` is in the chain (in any spelling).
  bool IsBeingRead(const Text& path) const;

  // How deep the innermost level lies: 0 for a file read of itself.
  int Depth() const { return static_cast<int>(chain_.size()) - 1; }

  // Counts a line read: false when the bound on lines ends the reading at
  // `where`.
  bool CountLine(const SourceLine& where);

  // Whether a problem is to be listed: not one listed already (the same
  // kind, detail and line, met again in a file read again), nor any past
  // kMaxConfigProblems (the limit said once; the reading goes on).
  template <class Kind>
  bool ListProblem(Kind kind, std::string_view detail, const SourceLine& where) {
    return ListProblemOfKind(static_cast<int>(kind), detail, where);
  }

 private:
  bool ListProblemOfKind(int kind, std::string_view detail, const SourceLine& where);

  const ConfigAccess& access_;
  std::vector<Text>& filesRead_;
  std::vector<ReadingLimit>& limits_;
  std::unordered_set<Text> filesSeen_;     // normalised paths of filesRead_
  std::vector<Text> chain_;                // normalised paths, outermost first
  std::unordered_set<Text> problemsSeen_;  // keys of the problems listed
  int fileReads_ = 0;
  uint64_t bytesRead_ = 0;
  int linesRead_ = 0;
  bool stopped_ = false;
  bool problemsBoundSaid_ = false;
};
