// Reading files without disturbing them: a part of a file, its size, the
// names in a folder. The servers' configuration, logs and programs are read
// through these; a file is opened sharing reading, writing and deletion, so
// a server that writes its log meanwhile is never hindered. src/platform
// implements them (the simulator on its drive-mapped file system).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/call_result.h"
#include "support/text.h"

// Up to `maxBytes` bytes of the file from `offset` (fewer at its end);
// nothing when it is no file or cannot be read, with the system's reason
// in `why` when given (2 no such file, 32 held open by another program
// without sharing, 5 denied).
std::optional<Text> ReadFilePart(const Text& path, uint64_t offset, size_t maxBytes, CallResult* why = nullptr);

// The size of the file in bytes; nothing when it is no file.
std::optional<uint64_t> FileSize(const Text& path);

// What tells one version of a file or folder from another without reading
// it: its size and the time it was last written (the system's own units).
// A folder's time changes when an entry is added to it or removed; its
// size is 0.
struct FileStamp {
  uint64_t size = 0;
  uint64_t writeTime = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// Nothing when there is no such file or folder.
std::optional<FileStamp> StampOf(const Text& path);

// True only for a path that names an existing file (not a directory).
bool IsFile(const Text& path);

// The names (not paths) of the files and folders in `folder` that match
// `pattern` (the wildcards * and ?, letters in any case), sorted by their
// upper-cased names; "." and ".." are never given.
std::vector<Text> FolderEntries(const Text& folder, const Text& pattern);

// Whether `name` matches the wildcard pattern (* any run, ? one character,
// letters in any case), as the system matches file names.
bool MatchesWildcard(std::string_view name, std::string_view pattern);
