// The lines of a file with their places in its bytes, and edits made as
// replacements of bytes inside lines. Shared by the transforms of
// src/repair; the line numbers are those of servers/config_lines.h.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "repair/file_edit.h"
#include "support/text.h"

struct PhysicalLine {
  int number = 0;
  size_t begin = 0;  // offset in the file of the line's first byte (after a byte order mark)
  size_t end = 0;    // offset just past its text, before its line end
  std::string_view Text(std::string_view content) const { return content.substr(begin, end - begin); }
};

// Every line of the file, in order.
std::vector<PhysicalLine> PhysicalLines(std::string_view content);

// The line of that number; nothing when the file has none.
std::optional<PhysicalLine> LineNumbered(const std::vector<PhysicalLine>& lines, int number);

// Bytes [begin, end) of the file (inside one line's text, or an insertion
// at begin == end) to be written as `with`.
struct Splice {
  size_t begin = 0;
  size_t end = 0;
  Text with;
  bool quotesAdded = false;         // noted on the line
  bool backslashesDoubled = false;  // noted on the line
};

// `text` with the splices that fall inside it applied; `offset` is the
// file offset of its first byte. The splices are sorted and do not overlap.
Text Spliced(std::string_view text, size_t offset, const std::vector<Splice>& splices);

// The file with the splices applied and each line they change; no change
// when the bytes stay the same. Each splice lies inside one line; splices
// that begin at the same byte apply in the order given (an insertion
// before the replacement that follows it).
FileEdit EditOf(std::string_view content, std::vector<Splice> splices);

// Whether the bytes hold a NUL byte: no text the transforms may change.
inline bool HoldsNul(std::string_view content) { return content.find('\0') != std::string_view::npos; }
