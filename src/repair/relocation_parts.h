// What the relocations of Apache's and MySQL's files share: the roots
// checked, and the values of a line with the old root's places in them,
// written as splices with or without added quotes.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "repair/file_lines.h"
#include "repair/root_paths.h"

struct Roots {
  DrivePath from;
  DrivePath to;
};

// The roots, or the refusal of them: not drive paths, the old root a drive
// root, a new root with what no name may hold or with `forbidden` in it.
struct RootsOrRefusal {
  std::optional<Roots> roots;
  FileEdit refusal;
};
RootsOrRefusal ParseRoots(std::string_view content, std::string_view oldRoot, std::string_view newRoot,
                          std::string_view forbidden);

// Whether a name of the root holds a blank.
bool HoldsBlank(const DrivePath& root);

// A value of a line: where its bytes are, and the old root's places in it.
struct ValueRewrite {
  size_t begin = 0;  // of the value's content, inside its quotes
  size_t end = 0;
  bool quoted = false;
  std::vector<RootRewrite> rewrites;  // offsets in the line's text
};

// The rewrites of the old root in text[begin, end), offsets in `text`.
std::vector<RootRewrite> RewritesIn(std::string_view text, size_t begin, size_t end, const Roots& roots, bool escapes,
                                    std::string_view escapedBy);

// The splices of the values, in the line's offsets, sorted; with `quote`,
// each unquoted value gains double quotes.
std::vector<Splice> SplicesOf(const std::vector<ValueRewrite>& values, bool quote);

bool AnyUnquoted(const std::vector<ValueRewrite>& values);
