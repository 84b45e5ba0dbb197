#include "support/text.h"

#include <algorithm>
#include <limits>

namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Each single-byte character through `fold`; double-byte ones unchanged.
Text WithFoldedLetters(std::string_view text, char (*fold)(char)) {
  Text result(text);
  for (size_t i = 0; i < result.size(); i += CharWidth(result, i)) {
    if (!IsLeadByte(result[i])) result[i] = fold(result[i]);
  }
  return result;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the last character is a separator (not the trail byte of a
// double-byte character).
bool EndsWithSeparator(std::string_view s) {
  bool last = false;
  for (size_t i = 0; i < s.size(); i += CharWidth(s, i)) last = CharWidth(s, i) == 1 && IsSeparator(s[i]);
  return last;
}

// Whether `needle` matches `text` at `at`, both taken to begin a character.
// Ignoring case folds single-byte letters only, never a byte that belongs
// to a double-byte character.
bool MatchesAt(std::string_view text, size_t at, std::string_view needle, bool ignoreCase) {
  if (!ignoreCase) return text.compare(at, needle.size(), needle) == 0;
  size_t j = 0;
  while (j < needle.size()) {
    size_t width = CharWidth(needle, j);
    if (width == 2) {
      if (text[at + j] != needle[j] || text[at + j + 1] != needle[j + 1]) return false;
    } else if (FoldCase(text[at + j]) != FoldCase(needle[j])) {
      return false;
    }
    j += width;
  }
  return true;
}

}  // namespace

Text text_detail::Concat(std::initializer_list<std::string_view> parts) {
  size_t total = 0;
  for (auto part : parts) total += part.size();
  Text joined;
  joined.reserve(total);
  for (auto part : parts) joined.append(part);
  return joined;
}

int CompareText(std::string_view a, std::string_view b) {
  int order = a.compare(b);  // char_traits<char>::compare orders bytes as unsigned
  return (order > 0) - (order < 0);
}

void SortTexts(std::vector<Text>& texts, TextOrder order) {
  std::sort(texts.begin(), texts.end(), [order](const Text& a, const Text& b) {
    return order == TextOrder::Bytes ? CompareText(a, b) < 0 : CompareText(ToUpper(a), ToUpper(b)) < 0;
  });
}

bool TextSet::Insert(Text text) {
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), text,
                                   [](const Text& a, const Text& b) { return CompareText(a, b) < 0; });
  if (at != sorted_.end() && *at == text) return false;
  sorted_.insert(at, std::move(text));
  return true;
}

size_t FindText(std::string_view text, std::string_view needle, size_t from, bool ignoreCase) {
  if (from >= text.size()) return Text::npos;
  if (needle.empty()) return from;
  for (size_t i = from; i + needle.size() <= text.size(); i += CharWidth(text, i)) {
    if (MatchesAt(text, i, needle, ignoreCase)) return i;
  }
  return Text::npos;
}

Text ReplaceText(std::string_view text, std::string_view find, std::string_view replacement) {
  if (text.empty() || find.empty()) return Text(text);
  Text result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (i + find.size() <= text.size() && text.compare(i, find.size(), find) == 0) {
      result.append(replacement);
      i += find.size();
    } else {
      size_t width = CharWidth(text, i);
      result.append(text.substr(i, width));
      i += width;
    }
  }
  return result;
}

Text ToUpper(std::string_view text) { return WithFoldedLetters(text, FoldCase); }

Text ToLower(std::string_view text) { return WithFoldedLetters(text, LowerCase); }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  const size_t at = text.size() - suffix.size();
  size_t i = 0;
  while (i < at) i += CharWidth(text, i);
  return i == at && text.substr(at) == suffix;
}

std::string_view TrimmedStart(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimmedEnd(std::string_view text, std::string_view blanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
  return TrimmedEnd(TrimmedStart(text, blanks), blanks);
}

void AppendCharacterAt(Text& to, std::string_view text, size_t& i) {
  const size_t width = CharWidth(text, i);
  to.append(text.substr(i, width));
  i += width;
}

Text TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker, bool ignoreCase) {
  const size_t opening = FindText(text, startMarker, 0, ignoreCase);
  if (opening == Text::npos) return Text();
  const size_t begin = opening + startMarker.size();
  const size_t closing = FindText(text, endMarker, begin, ignoreCase);
  if (closing == Text::npos || closing <= begin) return Text();
  return Text(text.substr(begin, closing - begin));
}

Text EscapeControlCharacters(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  Text escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
      continue;
    }
    escaped += "\\x";
    escaped += kHexDigits[byte >> 4];
    escaped += kHexDigits[byte & 0xF];
  }
  return escaped;
}

Text NormalisedPath(std::string_view path) {
  Text result;
  result.reserve(path.size());
  bool afterSeparator = false;  // not result.back(): a trail byte may be 0x5C
  for (size_t i = 0; i < path.size(); i += CharWidth(path, i)) {
    if (CharWidth(path, i) == 2) {
      result.append(path.substr(i, 2));
      afterSeparator = false;
      continue;
    }
    const bool separator = IsSeparator(path[i]);
    if (separator && afterSeparator && result.size() > 1) continue;  // a leading "\\" stays
    result += separator ? '\\' : FoldCase(path[i]);
    afterSeparator = separator;
  }
  const bool driveRoot = result.size() == 3 && result[1] == ':';
  if (afterSeparator && result.size() > 1 && !driveRoot) result.pop_back();
  return result;
}

bool SameWindowsPath(std::string_view a, std::string_view b) { return NormalisedPath(a) == NormalisedPath(b); }

bool IsPathInside(std::string_view path, std::string_view folder) {
  const Text inner = NormalisedPath(path);
  const Text outer = NormalisedPath(folder);
  if (outer.empty()) return false;
  if (inner == outer) return true;
  const Text prefix = EndsWithSeparator(outer) ? outer : outer + '\\';
  return inner.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// The position of the last separator, outside double-byte characters.
size_t LastSeparator(std::string_view path) {
  size_t last = Text::npos;
  for (size_t i = 0; i < path.size(); i += CharWidth(path, i)) {
    if (CharWidth(path, i) == 1 && IsSeparator(path[i])) last = i;
  }
  return last;
}

}  // namespace

Text ParentFolder(std::string_view path) {
  const size_t last = LastSeparator(path);
  return last == Text::npos ? Text() : Text(path.substr(0, last));
}

Text LastPathPart(std::string_view path) {
  const size_t last = LastSeparator(path);
  return Text(last == Text::npos ? path : path.substr(last + 1));
}

bool HasExtension(std::string_view path) {
  bool dot = false;
  for (size_t i = 0; i < path.size(); i += CharWidth(path, i)) {
    if (IsSeparator(path[i])) dot = false;
    if (path[i] == '.') dot = true;
  }
  return dot;
}

std::vector<Text> PathParts(std::string_view path) {
  std::vector<Text> parts(1);
  for (size_t i = 0; i < path.size(); i += CharWidth(path, i)) {
    if (CharWidth(path, i) == 1 && IsSeparator(path[i])) {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back().append(path.substr(i, CharWidth(path, i)));
    }
  }
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

Text WithSeparators(std::string_view path, char separator) {
  Text result(path);
  for (size_t i = 0; i < result.size(); i += CharWidth(result, i)) {
    if (CharWidth(result, i) == 1 && IsSeparator(result[i])) result[i] = separator;
  }
  return result;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  if (text.empty() || text.size() > 11) return std::nullopt;
  size_t at = text[0] == '-' ? 1 : 0;
  if (at == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  if (text[0] == '-') value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}
