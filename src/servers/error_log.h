// The servers' error logs: their tail read without disturbing the server
// that writes them, split into lines, and the lines of the last start told
// apart from older ones.
//
// Encoding: the servers write their messages in the ANSI code page, MySQL
// 5.7 and later in UTF-8; both are kept byte for byte (a UTF-8 byte order
// mark at the start of the file is dropped). A UTF-16LE log (with or
// without its byte order mark, told by the NUL in every other byte) comes
// out as single bytes: ASCII characters as they are, every other character
// as '?'. NUL bytes are dropped (a write torn by a crash leaves runs of
// them). Other control characters are kept: the caller escapes them for
// display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/log_dialect.h"
#include "support/text.h"

struct LogTail {
  bool found = false;  // the file exists and could be read
  uint32_t readError = 0;  // the system's reason when it exists and could not be read (32: held open)
  uint64_t size = 0;   // the file's size
  bool cut = false;    // the tail begins inside the file (the partial first line dropped)
  std::vector<Text> lines;  // whole lines, without line ends (CRLF, LF or a lone CR), oldest first
};

// The tail read of a log: a few hundred lines, more than a start writes.
constexpr size_t kDefaultLogTailBytes = 64 * 1024;
// A longer line keeps its first bytes up to this bound (never half a
// double-byte character).
constexpr size_t kMaxLogLineBytes = 4096;

// The last `maxBytes` bytes of the log or fewer (a few more are read to
// tell whether the tail begins at a line start), through support/files.h
// (error_log_on_disk.cpp; all else here works on bytes in memory). A last
// line without its line end (the server is writing it) is given.
LogTail ReadLogTail(const Text& path, size_t maxBytes = kDefaultLogTailBytes);

// The lines of the bytes read; `cut` says that they begin inside the file,
// so everything up to the first line end is dropped (the look-behind read
// by ReadLogTail makes that a whole line only when the tail began at one).
LogTail LogTailOf(std::string_view bytes, uint64_t fileSize, bool cut);

// The lines the server wrote since a moment (in the log's own clock: the
// caller converts), by the lines' time stamps: from the first stamped line
// after the last one stamped before `since`, to the end. A line without a
// stamp goes with the stamped line before it, except a non-blank one after
// a line that ends a run (see LinesOfLastRun): that belongs to the next
// stamped line (or to the end of the log), as Apache writes its startup
// failures without a stamp. Lines before the first stamp are never given
// (their time is unknown). Nothing when no line has a stamp.
std::optional<std::vector<Text>> LinesSince(const std::vector<Text>& lines, const LogDialect& dialect,
                                                  const LogTime& since);

// The lines of the last run, for a log without usable stamps: they begin
// after the last line that ends a run and is followed by a line of another
// run (blank lines and further end lines do not count, so that a run's own
// shutdown stays in it; the blank lines right after it are the ended
// run's), or at the last line that begins a run, whichever is later. At
// most `maxLines` of them, the last ones; without any marker, the last
// `maxLines` lines.
//   Ends: Apache "AH00364: Child: All worker threads have exited.",
//   "AH00430: Parent: Child process ... exited successfully.", "AH00431:
//   Parent: Forcing termination of child process", "Apache server shutdown
//   initiated"; MySQL "... Shutdown complete" (not InnoDB's "Shutdown
//   completed").
//   Beginnings: Apache "AH00455: ... configured -- resuming normal
//   operations"; MySQL "... starting as process ...", "(mysqld 5.x.y)
//   starting", 8.0's "[MY-010116]".
std::vector<Text> LinesOfLastRun(const std::vector<Text>& lines, const LogDialect& dialect, size_t maxLines);

// FindText(line, phrase, from): the first match at or after `from` that
// begins a character, or Text::npos; found by the standard search first,
// which passes much faster over the many lines that hold no match.
size_t FindInLogLine(std::string_view line, std::string_view phrase, size_t from = 0);
