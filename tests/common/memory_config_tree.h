// Configuration files in memory for the readers of src/servers: a
// ConfigAccess over a tree whose folders are those that hold a file, where
// paths compare in any letter case and spelling, as on Windows. Looking a
// path up costs a logarithm of the tree's size, so trees of thousands of
// files stay cheap. Paths are added spelled plainly (a drive, '\', no
// repeated separator), so a path and its normalised spelling line up.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "servers/config_access.h"
#include "support/files.h"
#include "support/text.h"

class MemoryConfigTree {
 public:
  // A file of `content`; a later one of the same path replaces it.
  void Add(const Text& path, Text content) { files_[NormalisedPath(path)] = {path, std::move(content)}; }

  // Reads as FileSystemConfigAccess reads: at most kMaxConfigFileBytes of
  // a file, with its whole size. Valid while the tree lives.
  ConfigAccess Access() const {
    ConfigAccess access;
    access.read = [this](const Text& path) -> std::optional<ConfigFileText> {
      const auto file = files_.find(NormalisedPath(path));
      if (file == files_.end()) return std::nullopt;
      const Text& content = file->second.second;
      return ConfigFileText{content.substr(0, kMaxConfigFileBytes), content.size()};
    };
    access.isDirectory = [this](const Text& path) {
      const Text prefix = NormalisedPath(path) + "\\";
      const auto first = files_.lower_bound(prefix);
      return first != files_.end() && first->first.compare(0, prefix.size(), prefix) == 0;
    };
    access.list = [this](const Text& folder, const Text& pattern) {
      const Text prefix = NormalisedPath(folder) + "\\";
      std::vector<Text> names;
      for (auto file = files_.lower_bound(prefix); file != files_.end(); ++file) {
        if (file->first.compare(0, prefix.size(), prefix) != 0) break;
        const Text& path = file->second.first;
        const Text name = path.substr(prefix.size(), file->first.find('\\', prefix.size()) - prefix.size());
        if (MatchesWildcard(name, pattern) && (names.empty() || ToUpper(names.back()) != ToUpper(name))) {
          names.push_back(name);
        }
      }
      SortTexts(names, TextOrder::IgnoringCase);
      return names;
    };
    return access;
  }

 private:
  std::map<Text, std::pair<Text, Text>> files_;  // by normalised path: the path as added, the content
};
