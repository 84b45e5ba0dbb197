// A drive-mapped, case-insensitive file system for the simulated platform:
// each drive letter is a host folder; Windows paths (GBK bytes) are looked
// up in it component by component, letter case ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace sim {

void MapDrive(char letter, const std::filesystem::path& hostFolder);
void UnmapAllDrives();
// The drive that a path without a drive letter starts on (C: by default).
void SetCurrentDrive(char letter);

// The host path of an existing file or folder, if the Windows path names one.
std::optional<std::filesystem::path> FindHostPath(const Text& windowsPath);

// The host path of the existing folder that would hold the file or folder
// the Windows path names (whether that exists or not).
std::optional<std::filesystem::path> FindHostFolderOf(const Text& windowsPath);

// Creates the folder and any missing parents; the drive must be mapped.
void CreateDirectories(const Text& windowsPath);
// Creates the file with these bytes (replacing one that exists, in any
// letter case); its folder must exist.
void CreateFile(const Text& windowsPath, std::string_view contents = {});

// Faults of the file system, for the calls of support/file_writes.h and the
// reads; a failing call changes nothing. UnmapAllDrives clears them all.
//
// The bytes free on every drive (nothing: no limit). A write that needs more
// fails with 112; a replace needs the new contents' size free. Writes take
// from them, removals give back.
void SetFreeBytes(std::optional<uint64_t> bytes);
// A read-only file: replacing, appending to and removing it fail with 5;
// reading works.
void SetReadOnly(const Text& windowsPath, bool readOnly);
// The file held open by another program that shares nothing: every read
// and every write or removal of it fails with 32 (its size and stamp can
// still be read, as the system gives them without opening it).
void HoldFileOpen(const Text& windowsPath, bool held);
// The next replace, new file, append or removal fails with `error`.
void FailNextFileWrite(uint32_t error);

// The copies a replace writes beside a file ("<name>.vemtra-new") that
// exist anywhere on the mapped drives, as Windows paths: none remain after
// any call returns, whether it was done or failed.
std::vector<Text> LeftoverReplacementCopies();

// What the simulated file calls ask of the faults.
bool IsReadOnly(const Text& windowsPath);
bool IsHeldOpen(const Text& windowsPath);
std::optional<uint64_t> FreeBytes();
// The error FailNextFileWrite set, consumed; nothing when none is pending.
std::optional<uint32_t> TakeFileWriteFailure();

std::string GbkToUtf8(const Text& gbk);
// Invalid GBK is converted byte by byte.
std::u16string GbkToUtf16(const Text& gbk);
Text Utf8ToGbk(const std::string& utf8);

}  // namespace sim
