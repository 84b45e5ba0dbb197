#include "repair/mysql_lines.h"

#include "servers/mysql_options.h"

namespace {

struct Escape {
  char written;  // after the backslash
  char read;
};
constexpr Escape kMysqldEscapes[] = {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'b', '\b'},
                                     {'s', ' '},  {'"', '"'},  {'\'', '\''}, {'\\', '\\'}};
constexpr Escape kReaderEscapes[] = {{'b', '\b'}, {'t', '\t'}, {'n', '\n'}, {'r', '\r'}, {'s', ' '}, {'\\', '\\'}};

// The bounds of line[begin, end) without its blanks at either end.
struct Range {
  size_t begin = 0;
  size_t end = 0;
};
Range TrimmedRange(std::string_view line, size_t begin, size_t end) {
  while (begin < end && IsWhiteSpace(line[begin])) ++begin;
  while (end > begin && IsWhiteSpace(line[end - 1])) --end;
  return Range{begin, end};
}

// The path of "!include path" or "!includedir path" (`text` after the
// line's leading blanks); nothing for any other '!' line or one without a
// path.
std::optional<std::string_view> IncludedPath(std::string_view text, bool lineEnded) {
  const std::string_view directive = TrimmedStart(text.substr(1));
  for (std::string_view keyword : {std::string_view("includedir"), std::string_view("include")}) {
    if (!StartsWith(directive, keyword)) continue;
    const bool blankFollows = directive.size() > keyword.size() ? IsWhiteSpace(directive[keyword.size()]) : lineEnded;
    if (!blankFollows) continue;
    const std::string_view path = Trimmed(directive.substr(keyword.size()));
    if (path.empty()) return std::nullopt;
    return path;
  }
  return std::nullopt;
}

// A value with its quotes removed and its escapes interpreted.
template <size_t N>
Text Interpreted(std::string_view raw, const Escape (&escapes)[N], bool charWise) {
  if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) raw = raw.substr(1, raw.size() - 2);
  Text value;
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const Escape* escape = nullptr;
      for (const Escape& e : escapes) {
        if (e.written == raw[i + 1]) escape = &e;
      }
      if (escape) {
        value += escape->read;
        i += 2;
        continue;
      }
      if (!charWise) {  // mysqld keeps the backslash and the byte after it
        value.append(raw.substr(i, 2));
        i += 2;
        continue;
      }
    }
    if (charWise) {
      AppendCharacterAt(value, raw, i);
    } else {
      value += raw[i++];
    }
  }
  return value;
}

}  // namespace

MySqlLineParts MySqlLinePartsOf(std::string_view line, bool lineEnded) {
  MySqlLineParts parts;
  const size_t lead = TrimmedRange(line, 0, line.size()).begin;
  const std::string_view text = line.substr(lead);
  if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') return parts;
  if (text[0] == '!') {
    if (const std::optional<std::string_view> path = IncludedPath(text, lineEnded)) {  // never empty
      parts.kind = MySqlLineParts::Kind::Include;
      parts.hasValue = true;
      parts.valueBegin = static_cast<size_t>(path->data() - line.data());
      parts.valueEnd = parts.valueBegin + path->size();
    }
    return parts;
  }
  parts.kind = MySqlLineParts::Kind::Option;
  const size_t bodyEnd = lead + WithoutEndComment(text, true).size();
  const size_t equals = line.substr(0, bodyEnd).find('=', lead);  // '=' is never a trail byte
  const Range name = TrimmedRange(line, lead, equals == std::string_view::npos ? bodyEnd : equals);
  parts.nameBegin = name.begin;
  parts.nameEnd = name.end;
  if (equals != std::string_view::npos) {
    const Range value = TrimmedRange(line, equals + 1, bodyEnd);
    parts.hasValue = true;
    parts.valueBegin = value.begin;
    parts.valueEnd = value.end;
  }
  return parts;
}

std::optional<Text> MySqlValueAsRead(std::string_view line, MySqlValueReader reader) {
  const bool charWise = reader == MySqlValueReader::ToolReader;
  const std::string_view text = TrimmedStart(line);
  if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') return std::nullopt;
  if (text[0] == '!') {
    const std::optional<std::string_view> path = IncludedPath(text, true);
    if (!path) return std::nullopt;
    return Text(*path);
  }
  const std::string_view body = WithoutEndComment(text, charWise);
  const size_t equals = body.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view raw = Trimmed(body.substr(equals + 1));
  return charWise ? Interpreted(raw, kReaderEscapes, true) : Interpreted(raw, kMysqldEscapes, false);
}

Text OptionNameKey(std::string_view name) {
  name = Trimmed(name);
  if (StartsWith(name, "--")) name.remove_prefix(2);
  name = Trimmed(name.substr(0, name.find('=')));
  Text key = ReplaceText(ToLower(name), "_", "-");
  constexpr std::string_view kLoose = "loose-";
  if (StartsWith(key, kLoose)) key.erase(0, kLoose.size());
  return key;
}
