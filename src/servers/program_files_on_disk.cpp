// The functions of program_image.h and dll_lookup.h that read the disk
// through support/files.h, kept out of the readers themselves so that these
// link without a file system (the fuzz target has none).
#include "servers/dll_lookup.h"
#include "servers/program_image.h"
#include "servers/server_files.h"
#include "support/files.h"

ProgramImage ReadProgramImage(const Text& path) {
  const std::optional<uint64_t> size = FileSize(path);
  if (!size) return ProgramImage{};
  // The headers lie in the first kilobytes: one read serves them all.
  constexpr size_t kHeadBytes = 4096;
  const std::optional<Text> head = ReadFilePart(path, 0, kHeadBytes);
  if (!head) return ProgramImage{};
  const bool headIsWholeFile = head->size() < kHeadBytes;
  const ByteReader read = [&](uint64_t offset, size_t length) -> std::optional<Text> {
    if (headIsWholeFile || (offset <= head->size() && length <= head->size() - offset)) {
      return offset < head->size() ? head->substr(static_cast<size_t>(offset), length) : Text();
    }
    return ReadFilePart(path, offset, length);
  };
  return ParseProgramImage(read, *size);
}

std::vector<Text> SideBySideRuntimeFolders(const Text& windowsFolder, const Text& programFolder, bool program64Bit) {
  std::vector<Text> folders;
  const Text winSxs = windowsFolder.empty() ? Text() : ResolveWindowsPath(windowsFolder, "WinSxS");
  const std::string_view architecture = program64Bit ? "amd64" : "x86";
  for (const std::string_view version : {"vc80", "vc90"}) {
    if (!winSxs.empty()) {
      for (const Text& entry : FolderEntries(winSxs, ConcatText(architecture, "_microsoft.", version, ".*"))) {
        folders.push_back(ResolveWindowsPath(winSxs, entry));
      }
    }
    if (!programFolder.empty()) {
      for (const Text& entry : FolderEntries(programFolder, ConcatText("Microsoft.", version, ".*"))) {
        folders.push_back(ResolveWindowsPath(programFolder, entry));
      }
    }
  }
  return folders;
}
