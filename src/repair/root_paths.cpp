#include "repair/root_paths.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may stand right before a path inside a value (a list, a piped
// command, an option's "name=") and right after one.
constexpr std::string_view kBeforePath = ";|=,(\"' \t";
constexpr std::string_view kAfterPath = ";|,)\"' \t";

bool OneOf(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// Whether `text` at `at` holds `name`, ASCII letters in any case; double-
// byte characters must match whole.
bool NameAt(std::string_view text, size_t at, std::string_view name) {
  if (text.size() - at < name.size()) return false;
  for (size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
    const size_t width = CharWidth(name, i);
    if (CharWidth(text, at + i) != width) return false;
    if (width == 2) {
      if (text.substr(at + i, 2) != name.substr(i, 2)) return false;
    } else if (ToUpper(text.substr(at + i, 1)) != ToUpper(name.substr(i, 1))) {
      return false;
    }
  }
  return true;
}

// The place of `root` that begins at `at`, if one does.
std::optional<RootPlace> PlaceAt(std::string_view text, size_t at, const DrivePath& root) {
  if (!NameAt(text, at, root.drive)) return std::nullopt;
  size_t i = at + root.drive.size();
  std::string_view style;
  for (const Text& name : root.names) {
    const size_t run = i;
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == run) return std::nullopt;
    if (style.empty()) style = text.substr(run, i - run);
    if (!NameAt(text, i, name)) return std::nullopt;
    i += name.size();
  }
  if (i < text.size() && !IsSeparator(text[i]) && !OneOf(kAfterPath, text[i])) return std::nullopt;
  return RootPlace{at, i, style};
}

bool EndsInBackslashTrail(std::string_view text) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharWidth(text, i)) last = i;
  return last != std::string_view::npos && CharWidth(text, last) == 2 && text[last + 1] == '\\';
}

// `root` with `separator` before each name, each single backslash doubled
// where the server would read it otherwise (with `escapedBy`, see
// RewriteAt); nothing doubled when `escapedBy` is empty and `trails` false.
Text Written(const DrivePath& root, std::string_view separator, std::string_view escapedBy, bool trails, bool& doubled) {
  Text written = root.drive;
  for (const Text& name : root.names) {
    const bool single = separator == "\\";
    const bool startsEscape = !name.empty() && OneOf(escapedBy, name[0]);
    if (single && (startsEscape || (trails && EndsInBackslashTrail(written)))) {
      written += "\\\\";
      doubled = true;
    } else {
      written += separator;
    }
    written += name;
  }
  return written;
}

// Whether `to`, a drive root, needs a separator before `rest`: "D:" alone
// would name the drive's current folder.
bool NeedsRootSeparator(const DrivePath& to, std::string_view rest) {
  return to.names.empty() && (rest.empty() || !IsSeparator(rest[0]));
}

}  // namespace

std::optional<DrivePath> ParseDrivePath(std::string_view path) {
  if (path.size() < 3 || !IsAsciiLetter(path[0]) || path[1] != ':' || !IsSeparator(path[2])) return std::nullopt;
  DrivePath parsed{Text(path.substr(0, 2)), PathParts(path.substr(3))};
  for (const Text& name : parsed.names) {
    if (name == "." || name == "..") return std::nullopt;
  }
  return parsed;
}

std::vector<RootPlace> RootPlaces(std::string_view text, const DrivePath& root) {
  std::vector<RootPlace> places;
  bool mayBegin = true;  // a path may begin here
  for (size_t i = 0; i < text.size();) {
    const size_t width = CharWidth(text, i);
    if (mayBegin && width == 1) {
      if (const std::optional<RootPlace> place = PlaceAt(text, i, root)) {
        places.push_back(*place);
        i = place->end;
        mayBegin = false;
        continue;
      }
    }
    mayBegin = width == 1 && OneOf(kBeforePath, text[i]);
    i += width;
  }
  return places;
}

RootRewrite RewriteAt(std::string_view text, const RootPlace& place, const DrivePath& to, bool escapes,
                      std::string_view escapedBy) {
  RootRewrite rewrite{place.begin, place.end, Text(), false};
  rewrite.with = Written(to, place.style, escapes ? escapedBy : std::string_view(), escapes, rewrite.backslashesDoubled);
  const std::string_view rest = text.substr(place.end);
  if (NeedsRootSeparator(to, rest)) rewrite.with += place.style;
  const bool singleBackslashFollows = !rest.empty() && rest[0] == '\\' && (rest.size() == 1 || rest[1] != '\\');
  if (escapes && singleBackslashFollows && EndsInBackslashTrail(rewrite.with)) {
    rewrite.with += "\\\\";
    rewrite.end += 1;
    rewrite.backslashesDoubled = true;
  }
  return rewrite;
}

Text RelocatedReading(std::string_view text, const DrivePath& from, const DrivePath& to) {
  Text result;
  size_t copied = 0;
  for (const RootPlace& place : RootPlaces(text, from)) {
    bool doubled = false;
    result.append(text.substr(copied, place.begin - copied));
    result.append(Written(to, place.style, std::string_view(), false, doubled));
    if (NeedsRootSeparator(to, text.substr(place.end))) result.append(place.style);
    copied = place.end;
  }
  result.append(text.substr(copied));
  return result;
}
