// ReadLogTail, through the file seam: apart from the rest of error_log.cpp,
// which works on bytes in memory only.
#include <algorithm>

#include "servers/error_log.h"
#include "support/files.h"

namespace {

// Bytes read before the tail's nominal start: one UTF-16 unit, enough to
// tell whether the tail begins right after a line end.
constexpr uint64_t kLookBehindBytes = 2;
// How far back from the end the reading looks, past padding or through a
// last line without a line end, in steps of kScanStep.
constexpr uint64_t kMostBytesScanned = 64 * 1024 * 1024;
constexpr size_t kScanStep = 1024 * 1024;

// Looks back from `end` for the last byte that `wanted` accepts: its
// position, or nothing within the scan's bound (or none at all).
template <class Wanted>
std::optional<uint64_t> LastByteBefore(const Text& path, uint64_t end, Wanted wanted) {
  const uint64_t stop = end > kMostBytesScanned ? end - kMostBytesScanned : 0;
  while (end > stop) {
    const uint64_t begin = std::max<uint64_t>(stop, end > kScanStep ? end - kScanStep : 0);
    const std::optional<Text> chunk = ReadFilePart(path, begin, static_cast<size_t>(end - begin));
    if (!chunk) return std::nullopt;
    for (size_t i = chunk->size(); i-- > 0;) {
      if (wanted((*chunk)[i])) return begin + i;
    }
    end = begin;
  }
  return std::nullopt;
}

// The end of what the server wrote: a crash or a preallocated file leaves
// runs of NUL bytes after it, which hold no line. A single NUL is kept (the
// second byte of a UTF-16 unit).
uint64_t EndOfText(const Text& path, uint64_t size) {
  const std::optional<Text> last = ReadFilePart(path, size > 2 ? size - 2 : 0, 2);
  if (!last || last->size() < 2 || (*last)[0] != '\0' || (*last)[1] != '\0') return size;
  const std::optional<uint64_t> text = LastByteBefore(path, size, [](char c) { return c != '\0'; });
  if (!text) return size;
  uint64_t end = *text + 1;
  if (end % 2 == 1) ++end;  // a UTF-16 unit stays whole
  return std::min(end, size);
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

LogTail ReadLogTail(const Text& path, size_t maxBytes) {
  LogTail tail;
  const auto size = FileSize(path);
  if (!size) return tail;
  const uint64_t end = EndOfText(path, *size);
  uint64_t offset = 0;
  if (end > maxBytes) {
    offset = (end - maxBytes) & ~uint64_t{1};  // even: UTF-16 units stay whole
    offset = offset > kLookBehindBytes ? offset - kLookBehindBytes : 0;
  }
  CallResult why;
  std::optional<Text> bytes = ReadFilePart(path, offset, static_cast<size_t>(end - offset), &why);
  if (!bytes) {
    tail.readError = why.Error();
    return tail;
  }
  if (offset > 0 && std::none_of(bytes->begin(), bytes->end(), IsLineEnd)) {
    // All of the tail lies inside one last line (a line of megabytes
    // without its end): the lines before it, and its beginning.
    if (const std::optional<uint64_t> lineEnd = LastByteBefore(path, offset, IsLineEnd)) {
      const uint64_t lineStart = *lineEnd + 1;
      const uint64_t before = lineStart > maxBytes ? ((lineStart - maxBytes) & ~uint64_t{1}) : 0;
      const std::optional<Text> earlier = ReadFilePart(path, before, static_cast<size_t>(lineStart - before));
      const std::optional<Text> head = ReadFilePart(path, lineStart, kMaxLogLineBytes);
      if (earlier && head) {
        LogTail joined = LogTailOf(*earlier + *head, *size, before > 0);
        joined.cut = true;
        return joined;
      }
    }
  }
  LogTail read = LogTailOf(*bytes, *size, offset > 0);
  read.cut = read.cut || end < *size;
  return read;
}
