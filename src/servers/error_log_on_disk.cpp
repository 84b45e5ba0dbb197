// ReadLogTail, through the file seam: apart from the rest of error_log.cpp,
// which works on bytes in memory only.
#include "servers/error_log.h"
#include "support/files.h"

namespace {

// Bytes read before the tail's nominal start: one UTF-16 unit, enough to
// tell whether the tail begins right after a line end.
constexpr uint64_t kLookBehindBytes = 2;

}  // namespace

LogTail ReadLogTail(const Text& path, size_t maxBytes) {
  LogTail tail;
  const auto size = FileSize(path);
  if (!size) return tail;
  tail.size = *size;
  uint64_t offset = 0;
  if (*size > maxBytes) {
    offset = (*size - maxBytes) & ~uint64_t{1};  // even: UTF-16 units stay whole
    offset = offset > kLookBehindBytes ? offset - kLookBehindBytes : 0;
  }
  const auto bytes = ReadFilePart(path, offset, static_cast<size_t>(*size - offset));
  if (!bytes) return tail;
  return LogTailOf(*bytes, *size, offset > 0);
}
