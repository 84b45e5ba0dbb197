#include "platform/sim/sim_files.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/file_writes.h"
#include "support/files.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

std::map<char, fs::path> g_drives;
char g_currentDrive = 'C';

struct FileFaults {
  std::optional<uint64_t> freeBytes;
  std::set<Text> readOnly;  // by PathKey
  std::set<Text> heldOpen;  // by PathKey
  std::optional<uint32_t> nextWriteFailure;
};
FileFaults g_faults;

std::string Convert(const std::string& input, const char* from, const char* to) {
  // ASCII reads the same in GBK and UTF-8.
  const bool byteCodePages = std::string_view(to) != "UTF-16LE";
  if (byteCodePages &&
      std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return input;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string output(input.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("text is not valid in its code page");
  output.resize(output.size() - outLeft);
  return output;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char DriveLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct ParsedPath {
  char drive;
  std::vector<Text> components;
};

// Splits a Windows path into its drive and components, stepping over
// double-byte characters so that a trail byte of 0x5C is not a separator.
std::optional<ParsedPath> Parse(const Text& path) {
  if (path.empty()) return std::nullopt;
  ParsedPath parsed{g_currentDrive, {}};
  size_t i = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    parsed.drive = DriveLetter(path[0]);
    i = 2;
  }
  Text component;
  auto finish = [&] {
    if (component == "..") {
      if (!parsed.components.empty()) parsed.components.pop_back();
    } else if (!component.empty() && component != ".") {
      parsed.components.push_back(component);
    }
    component.clear();
  };
  while (i < path.size()) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x80 && i + 1 < path.size()) {
      component.append(path, i, 2);
      i += 2;
    } else if (IsSeparator(path[i])) {
      finish();
      ++i;
    } else {
      component += path[i++];
    }
  }
  finish();
  return parsed;
}

std::optional<fs::path> FindEntry(const fs::path& folder, const Text& gbkName) {
  std::error_code ec;
  fs::path exact = folder / GbkToUtf8(gbkName);
  if (fs::exists(exact, ec)) return exact;
  Text wanted = ToUpper(gbkName);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    Text name;
    try {
      name = Utf8ToGbk(entry.path().filename().string());
    } catch (const std::runtime_error&) {
      continue;
    }
    if (ToUpper(name) == wanted) return entry.path();
  }
  return std::nullopt;
}

// The folder part of a parsed path, as a Windows path ending in a separator.
Text FolderOf(const ParsedPath& parsed) {
  Text folder(1, parsed.drive);
  folder += ":";
  for (size_t i = 0; i + 1 < parsed.components.size(); ++i) folder += "\\" + parsed.components[i];
  return folder + "\\";
}

// One spelling for every way of writing the same path: drive and
// components upper-cased, joined by backslashes.
Text PathKey(const Text& windowsPath) {
  std::optional<ParsedPath> parsed;
  try {
    parsed = Parse(windowsPath);
  } catch (const std::runtime_error&) {
  }
  if (!parsed) return ToUpper(windowsPath);
  Text key(1, parsed->drive);
  key += ":";
  for (const Text& component : parsed->components) key += "\\" + ToUpper(component);
  return key;
}

void Mark(std::set<Text>& paths, const Text& windowsPath, bool marked) {
  if (marked) {
    paths.insert(PathKey(windowsPath));
  } else {
    paths.erase(PathKey(windowsPath));
  }
}

}  // namespace

std::string GbkToUtf8(const Text& gbk) { return Convert(gbk, "GBK", "UTF-8"); }

std::u16string GbkToUtf16(const Text& gbk) {
  std::u16string wide;
  try {
    const std::string bytes = Convert(gbk, "GBK", "UTF-16LE");
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } catch (const std::runtime_error&) {
    // Not valid GBK: each byte stands for itself, as a lone byte is shown.
    for (char c : gbk) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return wide;
}
Text Utf8ToGbk(const std::string& utf8) { return Convert(utf8, "UTF-8", "GBK"); }

void MapDrive(char letter, const fs::path& hostFolder) { g_drives[DriveLetter(letter)] = hostFolder; }
void UnmapAllDrives() {
  g_drives.clear();
  g_currentDrive = 'C';
  g_faults = FileFaults();
}
void SetCurrentDrive(char letter) { g_currentDrive = DriveLetter(letter); }

std::optional<fs::path> FindHostPath(const Text& windowsPath) {
  std::optional<ParsedPath> parsed;
  try {
    parsed = Parse(windowsPath);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  if (!parsed) return std::nullopt;
  auto drive = g_drives.find(parsed->drive);
  if (drive == g_drives.end()) return std::nullopt;
  fs::path current = drive->second;
  for (const Text& component : parsed->components) {
    std::optional<fs::path> next;
    try {
      next = FindEntry(current, component);
    } catch (const std::runtime_error&) {
      return std::nullopt;  // bytes that are not GBK name nothing on disk
    }
    if (!next) return std::nullopt;
    current = *next;
  }
  return current;
}

std::optional<fs::path> FindHostFolderOf(const Text& windowsPath) {
  std::optional<ParsedPath> parsed;
  try {
    parsed = Parse(windowsPath);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  if (!parsed || parsed->components.empty()) return std::nullopt;
  std::optional<fs::path> folder = FindHostPath(FolderOf(*parsed));
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return std::nullopt;
  return folder;
}

void SetFreeBytes(std::optional<uint64_t> bytes) { g_faults.freeBytes = bytes; }
void SetReadOnly(const Text& windowsPath, bool readOnly) { Mark(g_faults.readOnly, windowsPath, readOnly); }
void HoldFileOpen(const Text& windowsPath, bool held) { Mark(g_faults.heldOpen, windowsPath, held); }
void FailNextFileWrite(uint32_t error) { g_faults.nextWriteFailure = error; }

bool IsReadOnly(const Text& windowsPath) { return g_faults.readOnly.count(PathKey(windowsPath)) > 0; }
bool IsHeldOpen(const Text& windowsPath) { return g_faults.heldOpen.count(PathKey(windowsPath)) > 0; }
std::optional<uint64_t> FreeBytes() { return g_faults.freeBytes; }
std::optional<uint32_t> TakeFileWriteFailure() { return std::exchange(g_faults.nextWriteFailure, std::nullopt); }

std::vector<Text> LeftoverReplacementCopies() {
  std::vector<Text> copies;
  for (const auto& [letter, root] : g_drives) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      Text relative;
      try {
        relative = Utf8ToGbk(fs::relative(it->path(), root).string());
      } catch (const std::runtime_error&) {
        continue;  // no Windows program could see it
      }
      if (!EndsWith(relative, kReplacementSuffix)) continue;
      Text windowsPath = Text(1, letter) + ":\\" + relative;
      std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
      copies.push_back(windowsPath);
    }
  }
  return copies;
}

void CreateDirectories(const Text& windowsPath) {
  std::optional<ParsedPath> parsed = Parse(windowsPath);
  if (!parsed || !g_drives.count(parsed->drive)) throw std::runtime_error("path is not on a mapped drive");
  fs::path current = g_drives[parsed->drive];
  for (const Text& component : parsed->components) {
    std::optional<fs::path> next = FindEntry(current, component);
    current = next ? *next : current / GbkToUtf8(component);
    fs::create_directories(current);
  }
}

void CreateFile(const Text& windowsPath, std::string_view contents) {
  std::optional<ParsedPath> parsed = Parse(windowsPath);
  if (!parsed || parsed->components.empty()) throw std::runtime_error("not a file path");
  Text name = parsed->components.back();
  std::optional<fs::path> hostFolder = FindHostPath(FolderOf(*parsed));
  if (!hostFolder) throw std::runtime_error("folder of the file does not exist");
  std::optional<fs::path> existing = FindEntry(*hostFolder, name);  // in any letter case
  std::ofstream file(existing ? *existing : *hostFolder / GbkToUtf8(name), std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}


}  // namespace sim

namespace {

std::optional<std::filesystem::path> HostFile(const Text& path) {
  std::optional<std::filesystem::path> host = sim::FindHostPath(path);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return std::nullopt;
  return host;
}

}  // namespace

bool IsFile(const Text& path) { return HostFile(path).has_value(); }

std::optional<uint64_t> FileSize(const Text& path) {
  std::optional<std::filesystem::path> host = HostFile(path);
  if (!host) return std::nullopt;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(*host, ec);
  if (ec) return std::nullopt;
  return static_cast<uint64_t>(size);
}

std::optional<FileStamp> StampOf(const Text& path) {
  std::optional<std::filesystem::path> host = sim::FindHostPath(path);
  std::error_code ec;
  if (!host || !std::filesystem::exists(*host, ec)) return std::nullopt;
  const bool folder = std::filesystem::is_directory(*host, ec);
  const uintmax_t size = folder ? 0 : std::filesystem::file_size(*host, ec);
  const auto written = std::filesystem::last_write_time(*host, ec);
  if (ec) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(size), static_cast<uint64_t>(written.time_since_epoch().count())};
}

std::optional<Text> ReadFilePart(const Text& path, uint64_t offset, size_t maxBytes, CallResult* why) {
  constexpr uint32_t kFileNotFound = 2;
  constexpr uint32_t kSharingViolation = 32;
  constexpr uint32_t kAccessDenied = 5;
  auto failed = [why](uint32_t error) {
    if (why) *why = CallResult::Failure(error);
    return std::nullopt;
  };
  std::optional<std::filesystem::path> host = HostFile(path);
  if (!host) return failed(kFileNotFound);
  if (sim::IsHeldOpen(path)) return failed(kSharingViolation);
  std::ifstream file(*host, std::ios::binary);
  if (!file) return failed(kAccessDenied);
  file.seekg(0, std::ios::end);
  const uint64_t size = static_cast<uint64_t>(file.tellg());
  if (offset >= size) return Text();
  const size_t count = static_cast<size_t>(std::min<uint64_t>(maxBytes, size - offset));
  Text bytes(count, '\0');
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

std::vector<Text> FolderEntries(const Text& folder, const Text& pattern) {
  std::vector<Text> names;
  std::optional<std::filesystem::path> host = sim::FindHostPath(folder);
  std::error_code ec;
  if (!host || !std::filesystem::is_directory(*host, ec)) return names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(*host, ec)) {
    Text name;
    try {
      name = sim::Utf8ToGbk(entry.path().filename().string());
    } catch (const std::runtime_error&) {
      continue;  // a host name that no Windows program could see
    }
    if (MatchesWildcard(name, pattern)) names.push_back(name);
  }
  SortTexts(names, TextOrder::IgnoringCase);
  return names;
}
