// What the fuzz entries of the configuration readers share: a few files in
// memory cut from the input, a tree of them to read, and the lines as the
// readers number them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "memory_config_tree.h"
#include "support/text.h"

namespace config_fuzz {

struct MemoryFile {
  Text path;
  Text content;
};

// The files as a tree in memory.
inline MemoryConfigTree TreeOf(const std::vector<MemoryFile>& files) {
  MemoryConfigTree tree;
  for (const MemoryFile& file : files) tree.Add(file.path, file.content);
  return tree;
}

// Line `number` (1-based) of the content, without its line end, and
// without a byte order mark on the first line.
inline std::string_view PhysicalLine(std::string_view content, int number) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  size_t begin = 0;
  for (int i = 1; i < number; ++i) begin = content.find('\n', begin) + 1;
  std::string_view line = content.substr(begin, content.find('\n', begin) - begin);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The input cut at `separator` into files at `paths`, one for each piece
// (at most one for each path).
template <size_t N>
std::vector<MemoryFile> FilesOf(std::string_view input, char separator, const char* const (&paths)[N]) {
  std::vector<MemoryFile> files;
  size_t begin = 0;
  for (const char* path : paths) {
    if (begin > input.size()) break;
    const size_t end = std::min(input.find(separator, begin), input.size());
    files.push_back(MemoryFile{path, Text(input.substr(begin, end - begin))});
    begin = end + 1;
  }
  return files;
}

}  // namespace config_fuzz
