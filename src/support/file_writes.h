// Changing files so that no byte is ever lost: a file's contents are
// replaced in one step (a copy written beside it, flushed, then moved over
// it), so that whatever cuts the program off leaves either the old bytes or
// the new ones; new files are created only where none is; appends are
// flushed before the call returns. Every call says why it failed with the
// system's own error code (5 access denied or read-only, 32 in use by
// another program, 112 disk full, 2/3 no such file or folder, 80 the file
// exists). src/platform implements them; the simulator can be told to
// fail them (sim_files.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "support/call_result.h"
#include "support/text.h"

// The name the copy written beside a file gets while it replaces the file:
// the file's own name with this added.
inline constexpr std::string_view kReplacementSuffix = ".vemtra-new";

// Replaces the whole contents of an existing file with `bytes` in one
// step; the file keeps its name (and its attributes); a read-only file is
// refused. The copy written beside it ("<name>.vemtra-new") is removed on
// a failure.
CallResult ReplaceFileContents(const Text& path, std::string_view bytes);

// Creates the file with `bytes`, flushed; fails (80) when it exists. A
// file cut off while written is removed.
CallResult WriteNewFile(const Text& path, std::string_view bytes);

// Adds `bytes` at the end of the file (created when missing) and flushes
// them to the disk before returning.
CallResult AppendToFile(const Text& path, std::string_view bytes);

// Deletes the file (not a folder).
CallResult RemoveFile(const Text& path);

// The whole file, at most `maxBytes` (nothing when it is larger), read
// sharing reading, writing and deletion; when nothing, `why` holds the
// system's reason (2 no such file, 32 held open by another program without
// sharing, 5 denied; 0 when it is larger than asked for).
std::optional<Text> ReadWholeFile(const Text& path, size_t maxBytes, CallResult* why = nullptr);
