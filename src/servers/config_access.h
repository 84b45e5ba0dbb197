// What the readers of the servers' configuration need of the file system,
// as functions: the parsers work on these alone, so they can be given files
// in memory, and FileSystemConfigAccess binds them to the real (or the
// simulated) file system. Paths are Windows paths in GBK bytes, kept as
// given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "support/files.h"
#include "support/system.h"
#include "support/text.h"

struct ConfigAccess {
  // The whole file; nothing when it is no file or cannot be read (a file
  // over kMaxConfigFileBytes counts as unreadable).
  std::function<std::optional<Text>(const Text& path)> read;
  // The names in `folder` that match the wildcard `pattern`, sorted, files
  // and folders alike (FolderEntries of support/files.h).
  std::function<std::vector<Text>(const Text& folder, const Text& pattern)> list;
  std::function<bool(const Text& path)> isDirectory;
  // A variable of the environment the server runs in. May be left empty:
  // then there are no variables.
  std::function<std::optional<Text>(const Text& name)> environment;
};

// Configuration files are small; a larger one is taken as no configuration.
inline constexpr uint64_t kMaxConfigFileBytes = 4 * 1024 * 1024;

// The seam over support/files.h and IsDirectory, without environment
// variables (the caller may set `environment`). Defined here, inline, so
// that the parsers' own sources need no file system to link.
inline ConfigAccess FileSystemConfigAccess() {
  ConfigAccess access;
  access.read = [](const Text& path) -> std::optional<Text> {
    const std::optional<uint64_t> size = FileSize(path);
    if (!size || *size > kMaxConfigFileBytes) return std::nullopt;
    return ReadFilePart(path, 0, static_cast<size_t>(*size));
  };
  access.list = [](const Text& folder, const Text& pattern) { return FolderEntries(folder, pattern); };
  access.isDirectory = [](const Text& path) { return IsDirectory(path); };
  return access;
}
