// Changing files on the real system (ANSI paths). A replace writes its copy
// beside the file, flushes it and moves it over the file in one step; what
// a failing call wrote is taken away again, and each failure carries the
// code of the call that failed first.
#include <windows.h>

#include <algorithm>

#include "platform/win32/kernel_handle.h"
#include "support/file_writes.h"

namespace {

// The attributes a replacing copy takes over from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

CallResult LastError() { return CallResult::Failure(GetLastError()); }

// Writes all of `bytes` at the file's position and flushes them to the disk.
CallResult WriteAllAndFlush(HANDLE file, std::string_view bytes) {
  constexpr size_t kChunk = 1 << 20;
  for (size_t done = 0; done < bytes.size();) {
    const DWORD want = static_cast<DWORD>(std::min(kChunk, bytes.size() - done));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, want, &wrote, nullptr)) return LastError();
    if (wrote == 0) return CallResult::Failure(ERROR_WRITE_FAULT);
    done += wrote;
  }
  return FlushFileBuffers(file) ? CallResult() : LastError();
}

// Creates `path` (as `disposition` says) with `bytes`, flushed and closed;
// a file cut off while written is removed.
CallResult WriteFileFresh(const Text& path, std::string_view bytes, DWORD disposition, DWORD attributes) {
  win32::KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, attributes, nullptr));
  if (!file.IsValid()) return LastError();
  CallResult written = WriteAllAndFlush(file.Get(), bytes);
  file.Reset();
  if (!written) DeleteFileA(path.c_str());
  return written;
}

// Why the existing file cannot be replaced, or done: a folder or a
// read-only file is refused (5); one that another program holds open
// without sharing its writing or deletion gives the system's code (32).
// `attributes` gets the file's attributes.
CallResult CheckReplaceable(const Text& path, DWORD& attributes) {
  attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return CallResult::Failure(ERROR_ACCESS_DENIED);
  win32::KernelHandle probe(CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.IsValid() ? CallResult() : LastError();
}

}  // namespace

CallResult ReplaceFileContents(const Text& path, std::string_view bytes) {
  DWORD attributes = 0;
  if (CallResult replaceable = CheckReplaceable(path, attributes); !replaceable) return replaceable;
  const Text copy = path + Text(kReplacementSuffix);
  const DWORD copyAttributes = (attributes & kKeptAttributes) ? attributes & kKeptAttributes : FILE_ATTRIBUTE_NORMAL;
  if (CallResult written = WriteFileFresh(copy, bytes, CREATE_ALWAYS, copyAttributes); !written) return written;
  if (!MoveFileExA(copy.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const CallResult moved = LastError();
    DeleteFileA(copy.c_str());
    return moved;
  }
  return CallResult();
}

CallResult WriteNewFile(const Text& path, std::string_view bytes) {
  return WriteFileFresh(path, bytes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
}

CallResult AppendToFile(const Text& path, std::string_view bytes) {
  // A read-only file is refused by its attribute, not only by the file
  // system's permissions (which Wine's administrator passes by).
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return CallResult::Failure(ERROR_ACCESS_DENIED);
  }
  // Opened for writing (not only appending), so that a write cut off can be
  // cut back to where the file ended.
  win32::KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return LastError();
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, &end, FILE_END)) return LastError();
  CallResult written = WriteAllAndFlush(file.Get(), bytes);
  if (!written) {
    SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN);
    SetEndOfFile(file.Get());
    file.Reset();
    if (created) DeleteFileA(path.c_str());
  }
  return written;
}

CallResult RemoveFile(const Text& path) { return DeleteFileA(path.c_str()) ? CallResult() : LastError(); }

std::optional<Text> ReadWholeFile(const Text& path, size_t maxBytes, CallResult* why) {
  CallResult ignored;
  CallResult& reason = why ? *why : ignored;
  win32::KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size)) {
    reason = LastError();
    return std::nullopt;
  }
  if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    reason = CallResult::Failure(0);
    return std::nullopt;
  }
  Text bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(1 << 20, bytes.size() - done));
    if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr)) {
      reason = LastError();
      return std::nullopt;
    }
    if (got == 0) break;  // it became shorter meanwhile
    done += got;
  }
  bytes.resize(done);
  reason = CallResult();
  return bytes;
}
