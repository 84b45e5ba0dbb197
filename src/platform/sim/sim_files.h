// A drive-mapped, case-insensitive file system for the simulated platform:
// each drive letter is a host folder; Windows paths (GBK bytes) are looked
// up in it component by component, letter case ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/text.h"

namespace sim {

void MapDrive(char letter, const std::filesystem::path& hostFolder);
void UnmapAllDrives();
// The drive that a path without a drive letter starts on (C: by default).
void SetCurrentDrive(char letter);

// The host path of an existing file or folder, if the Windows path names one.
std::optional<std::filesystem::path> FindHostPath(const Text& windowsPath);

// Creates the folder and any missing parents; the drive must be mapped.
void CreateDirectories(const Text& windowsPath);
// Creates the file with these bytes (replacing one that exists, in any
// letter case); its folder must exist.
void CreateFile(const Text& windowsPath, std::string_view contents = {});

std::string GbkToUtf8(const Text& gbk);
// Invalid GBK is converted byte by byte.
std::u16string GbkToUtf16(const Text& gbk);
Text Utf8ToGbk(const std::string& utf8);

}  // namespace sim
