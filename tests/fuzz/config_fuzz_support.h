// What the fuzz entries of the configuration readers share: a few files in
// memory cut from the input, a ConfigAccess over them, and the lines as
// the readers number them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/config_access.h"
#include "support/files.h"
#include "support/text.h"

namespace config_fuzz {

struct MemoryFile {
  Text path;
  Text content;
};

// The tree's folders are those that hold a file; every path compares in
// any letter case and spelling, as on Windows.
inline ConfigAccess MemoryAccess(const std::vector<MemoryFile>& files) {
  ConfigAccess access;
  access.read = [&files](const Text& path) -> std::optional<Text> {
    for (const MemoryFile& file : files) {
      if (SameWindowsPath(file.path, path)) return file.content;
    }
    return std::nullopt;
  };
  access.isDirectory = [&files](const Text& path) {
    return std::any_of(files.begin(), files.end(), [&](const MemoryFile& file) {
      return IsPathInside(file.path, path) && !SameWindowsPath(file.path, path);
    });
  };
  access.list = [&files](const Text& folder, const Text& pattern) {
    std::vector<Text> names;
    const Text prefix = NormalisedPath(folder) + "\\";
    for (const MemoryFile& file : files) {
      const Text path = NormalisedPath(file.path);
      if (path.compare(0, prefix.size(), prefix) != 0) continue;
      // The paths of the tree are spelled plainly: the normalised one lines up with it.
      const Text name = file.path.substr(prefix.size(), path.find('\\', prefix.size()) - prefix.size());
      if (MatchesWildcard(name, pattern) && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end(), [](const Text& a, const Text& b) { return ToUpper(a) < ToUpper(b); });
    return names;
  };
  return access;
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
