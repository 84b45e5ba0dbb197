// Reading files on the real system: opened for reading only, sharing
// reading, writing and deletion with everyone, so that a server writing
// its log, or rotating it, is never hindered.
#include <windows.h>

#include <algorithm>

#include "platform/win32/kernel_handle.h"
#include "support/files.h"

namespace {

win32::KernelHandle OpenForReading(const Text& path) {
  return win32::KernelHandle(CreateFileA(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A directory search, closed when its owner goes.
class FindHandle {
 public:
  FindHandle(const Text& pattern, WIN32_FIND_DATAA& found) : handle_(FindFirstFileA(pattern.c_str(), &found)) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (IsValid()) FindClose(handle_);
  }
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAA& found) { return FindNextFileA(handle_, &found) != FALSE; }

 private:
  HANDLE handle_;
};

}  // namespace

bool IsFile(const Text& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<uint64_t> FileSize(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<FileStamp> StampOf(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  return FileStamp{folder ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                   (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime};
}

std::optional<Text> ReadFilePart(const Text& path, uint64_t offset, size_t maxBytes, CallResult* why) {
  auto failed = [why](DWORD error) {
    if (why) *why = CallResult::Failure(error);
    return std::nullopt;
  };
  if (!IsFile(path)) return failed(ERROR_FILE_NOT_FOUND);
  win32::KernelHandle file = OpenForReading(path);
  if (!file.IsValid()) return failed(GetLastError());
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN)) return failed(GetLastError());
  Text bytes;
  constexpr size_t kChunk = 1 << 20;
  while (bytes.size() < maxBytes) {
    const size_t want = std::min(kChunk, maxBytes - bytes.size());
    const size_t had = bytes.size();
    bytes.resize(had + want);
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data() + had, static_cast<DWORD>(want), &got, nullptr)) return failed(GetLastError());
    bytes.resize(had + got);
    if (got == 0) break;
  }
  return bytes;
}

std::vector<Text> FolderEntries(const Text& folder, const Text& pattern) {
  std::vector<Text> names;
  if (folder.empty()) return names;
  const char last = folder.back();
  const Text all = folder + (last == '\\' || last == '/' ? "*" : "\\*");
  WIN32_FIND_DATAA found{};
  FindHandle search(all, found);
  if (!search.IsValid()) return names;
  do {
    const Text name = found.cFileName;
    if (name != "." && name != ".." && MatchesWildcard(name, pattern)) names.push_back(name);
  } while (search.Next(found));
  SortTexts(names, TextOrder::IgnoringCase);
  return names;
}
