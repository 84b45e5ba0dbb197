// What the readers of the servers' configuration need of the file system,
// as functions: the parsers work on these alone, so they can be given files
// in memory, and FileSystemConfigAccess binds them to the real (or the
// simulated) file system. Paths are Windows paths in GBK bytes, kept as
// given.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "support/files.h"
#include "support/system.h"
#include "support/text.h"

// A configuration file's bytes as read: the whole file, or the first bytes
// of a file larger than the readers take.
struct ConfigFileText {
  Text bytes;
  uint64_t size = 0;  // of the whole file
  bool Cut() const { return bytes.size() < size; }
};

struct ConfigAccess {
  // The file's bytes, at most kMaxConfigFileBytes of them; nothing when it
  // is no file or cannot be read.
  std::function<std::optional<ConfigFileText>(const Text& path)> read;
  // The names in `folder` that match the wildcard `pattern`, sorted, files
  // and folders alike (FolderEntries of support/files.h).
  std::function<std::vector<Text>(const Text& folder, const Text& pattern)> list;
  std::function<bool(const Text& path)> isDirectory;
  // A variable of the environment the server runs in. May be left empty:
  // then there are no variables.
  std::function<std::optional<Text>(const Text& name)> environment;
};

// Configuration files are small; of a larger one the readers take this
// much, and say so.
inline constexpr uint64_t kMaxConfigFileBytes = 4 * 1024 * 1024;

// The seam over support/files.h and IsDirectory, without environment
// variables (the caller may set `environment`). Defined here, inline, so
// that the parsers' own sources need no file system to link.
inline ConfigAccess FileSystemConfigAccess() {
  ConfigAccess access;
  access.read = [](const Text& path) -> std::optional<ConfigFileText> {
    const std::optional<uint64_t> size = FileSize(path);
    if (!size) return std::nullopt;
    std::optional<Text> bytes = ReadFilePart(path, 0, static_cast<size_t>(std::min(*size, kMaxConfigFileBytes)));
    if (!bytes) return std::nullopt;
    const uint64_t whole = std::max<uint64_t>(*size, bytes->size());  // the file may have grown
    return ConfigFileText{std::move(*bytes), whole};
  };
  access.list = [](const Text& folder, const Text& pattern) { return FolderEntries(folder, pattern); };
  access.isDirectory = [](const Text& path) { return IsDirectory(path); };
  return access;
}
