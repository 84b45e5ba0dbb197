// Text routines on byte strings in the system's ANSI code page, and the
// comparison of Windows paths.
//
// A text is a std::string of ANSI bytes; the empty string also stands for
// the missing text. Positions are 0-based byte offsets, Text::npos for
// none. The code page is a double-byte one: a byte of 0x80 or above begins
// a two-byte character together with the byte after it. FindText,
// ReplaceText, ToUpper and the path routines step over such a pair as one
// character (so a trail byte of 0x5C is never a separator); ConcatText and
// CompareText work on single bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;

// Whether `c` begins a double-byte character.
inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Bytes taken by the character that begins at `i`: 2 for a lead byte that
// has a byte after it, else 1.
inline size_t CharWidth(std::string_view s, size_t i) { return (IsLeadByte(s[i]) && i + 1 < s.size()) ? 2 : 1; }

namespace text_detail {
Text Concat(std::initializer_list<std::string_view> parts);
}

// The parts one after another, nothing added between them.
template <class... Parts>
Text ConcatText(const Parts&... parts) {
  return text_detail::Concat({std::string_view(parts)...});
}

// -1, 0 or 1, comparing unsigned bytes; a proper prefix is the smaller.
int CompareText(std::string_view a, std::string_view b);

// Sorts by the bytes, or by the bytes of the upper-cased texts (the order
// of a folder's entries).
enum class TextOrder { Bytes, IgnoringCase };
void SortTexts(std::vector<Text>& texts, TextOrder order);

// Texts each held once, in a sorted vector: for the few names a reader has
// seen, at a fraction of std::set's code.
class TextSet {
 public:
  // Adds `text`; false when it was held already.
  bool Insert(Text text);
  size_t Size() const { return sorted_.size(); }

 private:
  std::vector<Text> sorted_;
};

// Position of the first match at or after `from`, or Text::npos; matches
// begin only where a character begins. An empty needle is found at `from`
// while `from` lies inside the text. Ignoring case folds ASCII letters only.
size_t FindText(std::string_view text, std::string_view needle, size_t from = 0, bool ignoreCase = false);

// A decimal 32-bit integer, with an optional leading minus; nothing for
// anything else.
std::optional<int32_t> ParseInt(std::string_view text);

// Every occurrence of `find` replaced, scanning left to right.
Text ReplaceText(std::string_view text, std::string_view find, std::string_view replacement);

// ASCII letters upper-cased (ToUpper) or lower-cased (ToLower); double-byte
// characters copied unchanged. The one letter-case fold of the program:
// names of services, files and options compare in any letter case through
// ToUpper; ToLower gives the lower-case spelling where a server writes its
// names so.
Text ToUpper(std::string_view text);
Text ToLower(std::string_view text);

// Whether `text` begins with `prefix`, byte for byte.
bool StartsWith(std::string_view text, std::string_view prefix);

// Whether `text` ends with `suffix`, which must begin where a character of
// `text` begins (a trail byte is never the start of a match).
bool EndsWith(std::string_view text, std::string_view suffix);

// The white space of C's isspace in the C locale: space, tab, CR, LF, VT, FF.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
inline bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without the bytes of `blanks` at its start, its end or both.
// Every byte of `blanks` must lie below 0x40, where no trail byte of a
// double-byte character lies.
std::string_view TrimmedStart(std::string_view text, std::string_view blanks = kWhiteSpace);
std::string_view TrimmedEnd(std::string_view text, std::string_view blanks = kWhiteSpace);
std::string_view Trimmed(std::string_view text, std::string_view blanks = kWhiteSpace);

// Appends the character that begins at `i` (one or two bytes) to `to` and
// moves `i` past it.
void AppendCharacterAt(Text& to, std::string_view text, size_t& i);

// The text between the first start marker and the next end marker after
// it; empty when either is missing (and always for an empty end marker).
Text TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                 bool ignoreCase = false);

// The text with each control character (below 0x20, and 0x7F) written as
// \xHH, so that it stays on one line; every other byte is kept. A control
// byte is never part of a double-byte character.
Text EscapeControlCharacters(std::string_view text);

// A Windows path in one spelling: letters upper-cased, '/' as '\',
// repeated separators as one (a leading "\\" of a network path stays), no
// separator at the end but that of a drive root ("C:\").
Text NormalisedPath(std::string_view path);

// Whether two paths name the same place, by their normalised spellings.
bool SameWindowsPath(std::string_view a, std::string_view b);

// Whether `path` is `folder` itself or lies inside it: a whole folder name
// must match, so C:\vemtra_pro\x is not inside C:\vemtra.
bool IsPathInside(std::string_view path, std::string_view folder);

// The folder a path lies in: what stands before its last separator ('\' or
// '/'); empty without one.
Text ParentFolder(std::string_view path);

// The last part of a path: what follows its last separator; the whole path
// without one.
Text LastPathPart(std::string_view path);

// Whether the last part of a path (after its last separator) holds a dot.
bool HasExtension(std::string_view path);

// The names between a path's separators, empty ones left out.
std::vector<Text> PathParts(std::string_view path);

// The path with every separator written as `separator` ('\' or '/').
Text WithSeparators(std::string_view path, char separator);
