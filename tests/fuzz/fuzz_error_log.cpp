// The error log readers on any bytes: the input's first bytes choose the
// cut flag, a moment and a line count, the rest is the log. Checked: the
// lines are bounded and hold no line ends, stamps are valid dates, the
// lines since a moment and of the last run are the log's last lines, and
// every finding quotes lines of the log, each cause once.
#include <algorithm>
#include <string_view>

#include "server_files_fuzz.h"
#include "servers/error_log.h"
#include "servers/log_causes.h"

namespace {

constexpr size_t kParameterBytes = 9;

bool IsValidTime(const LogTime& t) {
  return t.year >= 1970 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
         t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 &&
         t.microsecond >= 0 && t.microsecond <= 999999;
}

void CheckTime(const std::optional<LogTime>& time) {
  if (!time) return;
  FUZZ_CHECK(IsValidTime(*time));
  if (time->utcOffsetMinutes) {
    const LogTime utc = AtUtcOffset(*time, 0);
    FUZZ_CHECK(IsValidTime(utc) || utc.year < 1970 || utc.year > 9999);
    FUZZ_CHECK(AtUtcOffset(utc, *time->utcOffsetMinutes) == *time);
    FUZZ_CHECK(!IsEarlierMoment(*time, utc) && !IsEarlierMoment(utc, *time));
  }
}

bool IsSuffixOf(const std::vector<Text>& tail, const std::vector<Text>& lines) {
  return tail.size() <= lines.size() &&
         std::equal(tail.begin(), tail.end(), lines.end() - static_cast<ptrdiff_t>(tail.size()));
}

bool IsLineOf(const Text& line, const std::vector<Text>& lines) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void CheckFindings(const std::vector<Text>& lines, const LogDialect& kind) {
  const std::vector<LogFinding> findings = RecogniseLog(lines, kind);
  size_t others = 0;
  for (size_t i = 0; i < findings.size(); ++i) {
    const LogFinding& f = findings[i];
    FUZZ_CHECK(IsLineOf(f.line, lines));
    FUZZ_CHECK(f.extraLine.empty() || IsLineOf(f.extraLine, lines));
    FUZZ_CHECK(f.fileLine >= 0 && f.osError >= 0);
    FUZZ_CHECK(f.file.size() <= kMaxLogLineBytes && f.option.size() <= kMaxLogLineBytes);
    if (f.cause == LogCause::OtherError) {
      ++others;
      continue;
    }
    FUZZ_CHECK(others == 0);  // OtherError comes last
    for (size_t j = 0; j < i; ++j) FUZZ_CHECK(findings[j].cause != f.cause);
  }
  FUZZ_CHECK(others <= kMaxOtherErrorFindings);
}

void FuzzErrorLog(const uint8_t* data, size_t size) {
  if (size < kParameterBytes) return;
  const bool cut = (data[0] & 1) != 0;
  LogTime since{1990 + data[1] % 50, 1 + data[2] % 12, 1 + data[3] % 28, data[4] % 24, data[5] % 60, data[6] % 60,
                0, std::nullopt};
  if (data[7] & 0x80) since.utcOffsetMinutes = (data[7] & 0x7F) * 15 - 12 * 60;
  const size_t maxLines = data[8];
  const std::string_view bytes(reinterpret_cast<const char*>(data + kParameterBytes), size - kParameterBytes);

  const LogTail tail = LogTailOf(bytes, size, cut);
  FUZZ_CHECK(tail.found && tail.size == size && tail.cut == cut);
  FUZZ_CHECK(tail.lines.size() <= bytes.size());
  bool anyStamp[2] = {false, false};
  for (const Text& line : tail.lines) {
    FUZZ_CHECK(line.size() <= kMaxLogLineBytes);
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == Text::npos);
    const auto apacheTime = ApacheLineTime(line);
    const auto mySqlTime = MySqlLineTime(line);
    CheckTime(apacheTime);
    CheckTime(mySqlTime);
    anyStamp[0] = anyStamp[0] || apacheTime;
    anyStamp[1] = anyStamp[1] || mySqlTime;
  }

  const LogDialect* const dialects[] = {&kApacheLogDialect, &kMySqlLogDialect};  // in anyStamp's order
  for (size_t d = 0; d < 2; ++d) {
    const LogDialect& kind = *dialects[d];
    const auto sinceLines = LinesSince(tail.lines, kind, since);
    FUZZ_CHECK(sinceLines.has_value() == anyStamp[d]);
    if (sinceLines) FUZZ_CHECK(IsSuffixOf(*sinceLines, tail.lines));
    const std::vector<Text> lastRun = LinesOfLastRun(tail.lines, kind, maxLines);
    FUZZ_CHECK(lastRun.size() <= maxLines && IsSuffixOf(lastRun, tail.lines));
    FUZZ_CHECK(lastRun.size() == std::min(maxLines, tail.lines.size()) || lastRun.size() < tail.lines.size());
    CheckFindings(tail.lines, kind);
    CheckFindings(lastRun, kind);
  }
}

const bool registered = RegisterServerFilesFuzzEntry("error_log", &FuzzErrorLog);

}  // namespace
