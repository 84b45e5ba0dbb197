#include "servers/error_log.h"

#include <algorithm>

namespace {

bool Contains(std::string_view line, std::string_view phrase) { return FindInLogLine(line, phrase) != Text::npos; }

// Whether a character begins at `at`, not the second byte of a double-byte one.
bool BeginsCharacter(std::string_view text, size_t at) {
  size_t i = 0;
  while (i < at) i += CharWidth(text, i);
  return i == at;
}

// Where the UTF-16LE units of the bytes begin (0, or 1 for a tail cut
// between the two bytes of a unit), when the bytes look like UTF-16LE
// text: at least a quarter of the units have a zero high byte (ASCII), and
// the other bytes are hardly ever zero.
std::optional<size_t> Utf16LeStart(std::string_view bytes) {
  const size_t units = bytes.size() / 2;
  if (units == 0) return std::nullopt;
  size_t zeros[2] = {0, 0};  // at even and at odd positions
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++zeros[i % 2];
  }
  for (size_t highParity : {1, 0}) {
    const size_t highZeros = zeros[highParity];
    const size_t lowZeros = zeros[1 - highParity];
    if (highZeros * 4 >= units && lowZeros * 8 <= highZeros) return highParity == 1 ? 0 : 1;
  }
  return std::nullopt;
}

// UTF-16LE units as single bytes: ASCII as it is, any other character
// (a surrogate pair as one) as '?'; NUL and byte order marks dropped.
Text FromUtf16Le(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size() / 2);
  auto unitAt = [&](size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = unitAt(i);
    if (unit == 0 || unit == 0xFEFF) continue;
    if (unit < 0x80) {
      text += static_cast<char>(unit);
      continue;
    }
    const bool highSurrogate = unit >= 0xD800 && unit < 0xDC00;
    if (highSurrogate && i + 3 < bytes.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) < 0xE000) i += 2;
    text += '?';
  }
  return text;
}

// The bytes as the text to split: UTF-16LE converted, byte order marks at
// the start of the file and NUL bytes dropped.
Text DecodedLogBytes(std::string_view bytes, bool cut) {
  if (!cut && StartsWith(bytes, "\xFF\xFE")) return FromUtf16Le(bytes.substr(2));
  if (const auto start = Utf16LeStart(bytes)) return FromUtf16Le(bytes.substr(*start));
  if (!cut && StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  Text text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c != '\0') text += c;
  }
  return text;
}

// The line kept up to kMaxLogLineBytes, never ending inside a double-byte
// character.
Text BoundedLine(std::string_view line) {
  if (line.size() <= kMaxLogLineBytes) return Text(line);
  size_t end = 0;
  while (end < line.size()) {
    const size_t width = CharWidth(line, end);
    if (end + width > kMaxLogLineBytes) break;
    end += width;
  }
  return Text(line.substr(0, end));
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The position after the line end at `at` (CRLF taken as one).
size_t AfterLineEnd(std::string_view text, size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

std::vector<Text> SplitLines(std::string_view text, bool cut) {
  std::vector<Text> lines;
  size_t at = 0;
  if (cut) {
    while (at < text.size() && !IsLineEnd(text[at])) ++at;
    if (at == text.size()) return lines;  // all of it lies inside one line
    at = AfterLineEnd(text, at);
  }
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    lines.push_back(BoundedLine(text.substr(at, end - at)));
    if (end == text.size()) break;  // the last line, its line end not yet written
    at = AfterLineEnd(text, end);
  }
  return lines;
}

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// "Shutdown complete" but not InnoDB's "Shutdown completed; log sequence
// number ...", which comes before the server's own.
bool SaysShutdownComplete(std::string_view line) {
  constexpr std::string_view kPhrase = "Shutdown complete";
  const size_t at = FindInLogLine(line, kPhrase);
  return at != Text::npos && (at + kPhrase.size() == line.size() || line[at + kPhrase.size()] != 'd');
}

}  // namespace

LogTail LogTailOf(std::string_view bytes, uint64_t fileSize, bool cut) {
  LogTail tail;
  tail.found = true;
  tail.size = fileSize;
  tail.cut = cut;
  tail.lines = SplitLines(DecodedLogBytes(bytes, cut), cut);
  return tail;
}

bool EndsServerRun(std::string_view line, ServerKind kind) {
  if (kind == ServerKind::MySql) return SaysShutdownComplete(line);
  return Contains(line, "All worker threads have exited") ||
         (Contains(line, "Parent: Child process") && Contains(line, "exited successfully")) ||
         Contains(line, "Forcing termination of child process") || Contains(line, "Apache server shutdown initiated");
}

bool BeginsServerRun(std::string_view line, ServerKind kind) {
  if (kind == ServerKind::Apache) return Contains(line, "configured -- resuming normal operations");
  if (Contains(line, "starting as process") || Contains(line, "[MY-010116]")) return true;
  const size_t version = FindInLogLine(line, "(mysqld ");
  return version != Text::npos && FindInLogLine(line, ") starting", version) != Text::npos;
}

size_t FindInLogLine(std::string_view line, std::string_view phrase, size_t from) {
  for (size_t at = line.find(phrase, from); at != std::string_view::npos; at = line.find(phrase, at + 1)) {
    if (BeginsCharacter(line, at)) return at;
  }
  return Text::npos;
}

std::optional<LogTime> LineTime(std::string_view line, ServerKind kind) {
  return kind == ServerKind::Apache ? ApacheLineTime(line) : MySqlLineTime(line);
}

std::optional<std::vector<Text>> LinesSince(const std::vector<Text>& lines, ServerKind kind, const LogTime& since) {
  std::vector<std::optional<LogTime>> stamps;
  stamps.reserve(lines.size());
  for (const Text& line : lines) stamps.push_back(LineTime(line, kind));
  if (std::none_of(stamps.begin(), stamps.end(), [](const auto& stamp) { return stamp.has_value(); })) {
    return std::nullopt;
  }

  // For a line without a stamp after a run's end: whether the next stamped
  // line is before `since` (false when none follows).
  std::vector<bool> nextStampedIsBefore(lines.size() + 1, false);
  for (size_t i = lines.size(); i-- > 0;) {
    nextStampedIsBefore[i] = stamps[i] ? IsEarlierMoment(*stamps[i], since) : nextStampedIsBefore[i + 1];
  }

  size_t first = 0;
  std::optional<bool> groupIsBefore;  // none before the first stamp
  bool afterRunEnd = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool before;
    if (stamps[i]) {
      before = IsEarlierMoment(*stamps[i], since);
      groupIsBefore = before;
      afterRunEnd = false;
    } else if (afterRunEnd && !IsBlank(lines[i])) {
      before = nextStampedIsBefore[i];
    } else {
      before = groupIsBefore.value_or(true);
    }
    if (EndsServerRun(lines[i], kind)) afterRunEnd = true;
    if (before) first = i + 1;
  }
  return std::vector<Text>(lines.begin() + static_cast<ptrdiff_t>(first), lines.end());
}

std::vector<Text> LinesOfLastRun(const std::vector<Text>& lines, ServerKind kind, size_t maxLines) {
  size_t first = 0;
  bool laterRunSeen = false;
  for (size_t i = lines.size(); i-- > 0;) {
    const bool ends = EndsServerRun(lines[i], kind);
    if (ends && laterRunSeen) {
      first = i + 1;
      while (first < lines.size() && IsBlank(lines[first])) ++first;  // "Shutdown complete\n\n"
      break;
    }
    if (!ends && !IsBlank(lines[i])) laterRunSeen = true;
  }
  for (size_t i = lines.size(); i-- > first;) {
    if (BeginsServerRun(lines[i], kind)) {
      first = i;
      break;
    }
  }
  first = std::max(first, lines.size() - std::min(lines.size(), maxLines));
  return std::vector<Text>(lines.begin() + static_cast<ptrdiff_t>(first), lines.end());
}
