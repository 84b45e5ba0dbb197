// What a server's dialect (log_dialect.h) uses to say the causes a line
// names: the line and its neighbours, and the candidates found, with how
// directly the line says its cause; and the phrase helpers the matchers
// share. The choice among the candidates is log_causes.cpp's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/error_log.h"
#include "servers/log_causes.h"

// How directly a line says its cause.
enum class CauseWeight {
  Names,        // the line names the cause
  FollowsFrom,  // the line follows from a cause that another line would name
  LastResort,   // the line reports a failure that many causes lead to
};

struct CauseCandidate {
  LogFinding finding;
  CauseWeight weight = CauseWeight::Names;
  size_t index = 0;            // of the line
  size_t explainsThrough = 0;  // the last line that belongs to the same message
};

// The candidates of one line.
class LogLineMatches {
 public:
  LogLineMatches(const std::vector<Text>& lines, size_t index, std::vector<CauseCandidate>& found)
      : lines_(lines), index_(index), found_(found) {}

  std::string_view Line() const { return lines_[index_]; }
  const std::vector<Text>& Lines() const { return lines_; }
  size_t Index() const { return index_; }

  void Add(LogFinding finding, CauseWeight weight = CauseWeight::Names) {
    AddThrough(std::move(finding), index_, weight);
  }
  void AddThrough(LogFinding finding, size_t explainsThrough, CauseWeight weight = CauseWeight::Names) {
    finding.line = lines_[index_];
    found_.push_back({std::move(finding), weight, index_, explainsThrough});
  }

 private:
  const std::vector<Text>& lines_;
  size_t index_;
  std::vector<CauseCandidate>& found_;
};

// A finding of the cause, its details still empty.
inline LogFinding FindingOf(LogCause cause) {
  LogFinding finding;
  finding.cause = cause;
  return finding;
}

// The phrase helpers of the matchers; every search finds only whole
// characters (FindInLogLine).
bool Contains(std::string_view line, std::string_view phrase);
// The text after the first `marker`; nothing without one.
std::optional<std::string_view> After(std::string_view line, std::string_view marker);
// The text before the first `end`; all of it without one.
std::string_view UpTo(std::string_view text, std::string_view end);
// Spaces and tabs trimmed at both ends, and full stops at the end.
Text TrimmedDetail(std::string_view text);
// The decimal number at the start of the text (up to nine digits); 0
// without one.
int LeadingNumber(std::string_view text);
int NumberAfter(std::string_view line, std::string_view marker);
