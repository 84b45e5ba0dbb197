#include "servers/apache_syntax.h"

namespace {

// The position of the last character, stepping over double-byte ones from
// the start; npos for an empty text.
size_t LastCharacterStart(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += CharWidth(s, i)) last = i;
  return last;
}

// Where the backslash that continues the line stands (blanks may follow
// it), npos when the line does not continue. No blank byte can be the
// trail byte of a double-byte character.
size_t ContinuationAt(std::string_view physical) {
  const std::string_view content = Trimmed(physical);
  const size_t last = LastCharacterStart(content);
  if (last == std::string_view::npos || content[last] != '\\') return std::string_view::npos;
  return static_cast<size_t>(content.data() - physical.data()) + last;
}

// The word that begins at `i`, moving `i` past it.
Text WordAt(std::string_view line, size_t& i) {
  Text word;
  const char quote = line[i];
  if (quote == '"' || quote == '\'') {
    ++i;
    while (i < line.size() && line[i] != quote) {
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == quote || line[i + 1] == '\\')) {
        word += line[i + 1];
        i += 2;
      } else {
        AppendCharacterAt(word, line, i);
      }
    }
    if (i < line.size()) ++i;  // the closing quote
    return word;
  }
  while (i < line.size() && !IsWhiteSpace(line[i])) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
      word += '\\';
      i += 2;
    } else {
      AppendCharacterAt(word, line, i);
    }
  }
  return word;
}

}  // namespace

std::optional<ApacheLine> JoinedApacheLines::Next() {
  std::optional<ConfigLine> physical = lines_.Next();
  if (!physical) return std::nullopt;
  ApacheLine line{physical->number, Text(), false};
  while (true) {
    const size_t continuation = ContinuationAt(physical->text);
    const std::string_view own = physical->text.substr(0, continuation);
    const size_t room = maxBytes_ - line.text.size();
    if (own.size() > room) line.tooLong = true;
    line.text.append(own.substr(0, room));
    if (continuation == std::string_view::npos) return line;
    physical = lines_.Next();
    if (!physical) {
      if (cut_) return std::nullopt;
      return line;
    }
  }
}

std::vector<Text> ApacheWords(std::string_view line) {
  std::vector<Text> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsWhiteSpace(line[i])) ++i;
    if (i >= line.size()) break;
    words.push_back(WordAt(line, i));
  }
  return words;
}
