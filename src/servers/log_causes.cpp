#include "servers/log_causes.h"

#include <array>
#include <optional>
#include <string_view>

#include "servers/log_matching.h"
#include "servers/server_files.h"

namespace {


// --- Choosing ---------------------------------------------------------------

// Details the first finding of a cause lacks, from a later one.
void FillMissingDetails(LogFinding& finding, const LogFinding& later) {
  if (finding.address.empty()) finding.address = later.address;
  if (finding.port == 0) finding.port = later.port;
  if (finding.file.empty()) {
    finding.file = later.file;
    finding.fileLine = later.fileLine;
  }
  if (finding.option.empty()) finding.option = later.option;
  if (finding.osError == 0) finding.osError = later.osError;
}

// Each cause once, of the candidates of one weight, most decisive first.
std::vector<LogFinding> FindingsOfWeight(const std::vector<CauseCandidate>& candidates, CauseWeight weight) {
  std::vector<LogFinding> findings;
  for (int i = 0; i < static_cast<int>(LogCause::OtherError); ++i) {
    const auto cause = static_cast<LogCause>(i);
    std::optional<LogFinding> first;
    for (const CauseCandidate& candidate : candidates) {
      if (candidate.finding.cause != cause || candidate.weight != weight) continue;
      if (!first) {
        first = candidate.finding;
      } else {
        FillMissingDetails(*first, candidate.finding);
      }
    }
    if (first) findings.push_back(std::move(*first));
  }
  return findings;
}

}  // namespace

bool Contains(std::string_view line, std::string_view phrase) { return FindInLogLine(line, phrase) != Text::npos; }

std::optional<std::string_view> After(std::string_view line, std::string_view marker) {
  const size_t at = FindInLogLine(line, marker);
  if (at == Text::npos) return std::nullopt;
  return line.substr(at + marker.size());
}

std::string_view UpTo(std::string_view text, std::string_view end) {
  const size_t at = FindInLogLine(text, end);
  return at == Text::npos ? text : text.substr(0, at);
}

Text TrimmedDetail(std::string_view text) { return Text(TrimmedEnd(TrimmedStart(text, " \t"), " \t.")); }

int LeadingNumber(std::string_view text) {
  int value = 0;
  for (size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

int NumberAfter(std::string_view line, std::string_view marker) {
  const auto rest = After(line, marker);
  return rest ? LeadingNumber(*rest) : 0;
}

std::vector<LogFinding> RecogniseLog(const std::vector<Text>& lines, const LogDialect& dialect) {
  std::vector<CauseCandidate> candidates;
  std::vector<LogLevel> levels(lines.size(), LogLevel::Other);
  for (size_t i = 0; i < lines.size(); ++i) {
    levels[i] = dialect.level(lines[i]);
    if (levels[i] == LogLevel::Informational) continue;
    LogLineMatches matches(lines, i, candidates);
    dialect.matchCauses(matches);
  }

  std::vector<bool> explained(lines.size(), false);
  for (const CauseCandidate& candidate : candidates) {
    for (size_t i = candidate.index; i <= candidate.explainsThrough && i < lines.size(); ++i) explained[i] = true;
  }
  std::vector<size_t> unexplainedErrors;
  std::vector<size_t> genericFailures;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (levels[i] != LogLevel::Error || explained[i]) continue;
    const bool generic = dialect.reportsFailureOnly(lines[i]);
    (generic ? genericFailures : unexplainedErrors).push_back(i);
  }

  std::vector<LogFinding> findings = FindingsOfWeight(candidates, CauseWeight::Names);
  if (findings.empty()) findings = FindingsOfWeight(candidates, CauseWeight::FollowsFrom);
  if (findings.empty() && unexplainedErrors.empty()) findings = FindingsOfWeight(candidates, CauseWeight::LastResort);

  // Lines that only report the failure stand for it when nothing else does.
  const std::vector<size_t>& others =
      unexplainedErrors.empty() && findings.empty() ? genericFailures : unexplainedErrors;
  for (size_t k = 0; k < others.size() && k < kMaxOtherErrorFindings; ++k) {
    LogFinding other = FindingOf(LogCause::OtherError);
    other.line = lines[others[k]];
    findings.push_back(std::move(other));
  }
  return findings;
}
