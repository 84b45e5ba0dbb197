// Reading the servers' error logs: the tail of the file as lines (line
// ends, encodings, a line being written, a log of megabytes), and telling
// the lines of the last start from older runs. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <string>

#include "servers/error_log.h"
#include "simulated_machine.h"
#include "support/files.h"

namespace {

using Lines = std::vector<Text>;

// The bytes as UTF-16LE, ASCII text only.
std::string Utf16Le(std::string_view ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

struct SplitCase {
  const char* name;
  std::string bytes;
  bool cut;
  Lines expected;
};

TEST(LogTailOf, LineEndsEncodingsAndTheCutFirstLine) {
  const SplitCase cases[] = {
      {"CRLF", "a\r\nb\r\n", false, {"a", "b"}},
      {"LF", "a\nb\n", false, {"a", "b"}},
      {"lone CR", "a\rb\r", false, {"a", "b"}},
      {"mixed, empty lines kept", "a\r\n\nb\r\r\nc", false, {"a", "", "b", "", "c"}},
      {"last line being written", "a\r\nhalf a li", false, {"a", "half a li"}},
      {"nothing", "", false, {}},
      {"cut: the partial first line dropped", "rtial\r\nwhole\r\n", true, {"whole"}},
      {"cut right after a line end", "\nwhole\n", true, {"whole"}},
      {"cut inside CRLF", "\r\nwhole\r\n", true, {"whole"}},
      {"cut without any line end", "inside one long line", true, {}},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF" "2026-12-13T04:32:08.123456Z 0 [Note] x\n", false,
       {"2026-12-13T04:32:08.123456Z 0 [Note] x"}},
      {"bytes kept as they are", "\xB7\xFE\xCE\xF1\x1B[0m \xE6\x9C\x8D\n", false, {"\xB7\xFE\xCE\xF1\x1B[0m \xE6\x9C\x8D"}},
      {"NUL runs of a torn write dropped", std::string("a\n\0\0\0\0b\n", 9), false, {"a", "b"}},
      {"UTF-16LE with byte order mark", "\xFF\xFE" + Utf16Le("one\r\ntwo\r\n"), false, {"one", "two"}},
      {"UTF-16LE without byte order mark", Utf16Le("one\ntwo"), false, {"one", "two"}},
      {"UTF-16LE cut inside a unit", Utf16Le("xx\nthree\n").substr(1), true, {"three"}},
      {"UTF-16LE non-ASCII as '?'", Utf16Le("a") + "\x0D\x67" + Utf16Le("b\n"), false, {"a?b"}},
      {"UTF-16LE surrogate pair as one '?'", Utf16Le("a") + "\x3D\xD8\x00\xDE" + Utf16Le("b\n"), false, {"a?b"}},
  };
  for (const SplitCase& c : cases) {
    const LogTail tail = LogTailOf(c.bytes, 1000, c.cut);
    EXPECT_TRUE(tail.found) << c.name;
    EXPECT_EQ(tail.size, 1000u) << c.name;
    EXPECT_EQ(tail.cut, c.cut) << c.name;
    EXPECT_EQ(tail.lines, c.expected) << c.name;
  }
}

TEST(LogTailOf, ALongLineIsCutWithoutSplittingADoubleByteCharacter) {
  // 'a' then double-byte characters: the bound falls on the second byte of one.
  const std::string longLine = "a" + [] {
    std::string s;
    for (size_t i = 0; i < kMaxLogLineBytes; ++i) s += "\xB7\xFE";
    return s;
  }();
  const LogTail tail = LogTailOf(longLine + "\nnext\n", 0, false);
  ASSERT_EQ(tail.lines.size(), 2u);
  EXPECT_EQ(tail.lines[0], longLine.substr(0, kMaxLogLineBytes - 1));
  EXPECT_EQ(tail.lines[1], "next");

  const std::string ascii(kMaxLogLineBytes + 10, 'x');
  EXPECT_EQ(LogTailOf(ascii, 0, false).lines, Lines{ascii.substr(0, kMaxLogLineBytes)});
}

TEST_F(SimulatedMachine, ReadLogTailOfMissingEmptyAndSmallLogs) {
  sim::CreateDirectories("C:\\vemtra\\mysql\\data");
  EXPECT_FALSE(ReadLogTail("C:\\vemtra\\mysql\\data\\missing.err").found);
  EXPECT_FALSE(ReadLogTail("C:\\vemtra\\mysql\\data").found);  // a folder

  sim::CreateFile("C:\\vemtra\\mysql\\data\\empty.err", "");
  const LogTail empty = ReadLogTail("C:\\vemtra\\mysql\\data\\empty.err");
  EXPECT_TRUE(empty.found);
  EXPECT_EQ(empty.size, 0u);
  EXPECT_FALSE(empty.cut);
  EXPECT_TRUE(empty.lines.empty());

  sim::CreateFile("C:\\vemtra\\mysql\\data\\PC.err", "first\r\nsecond\r\nbeing writ");
  const LogTail whole = ReadLogTail("C:\\vemtra\\mysql\\data\\pc.err");
  EXPECT_TRUE(whole.found);
  EXPECT_EQ(whole.size, 25u);
  EXPECT_FALSE(whole.cut);
  EXPECT_EQ(whole.lines, (Lines{"first", "second", "being writ"}));
}

TEST_F(SimulatedMachine, ReadLogTailDropsOnlyTheLineItCuts) {
  sim::CreateDirectories("C:\\logs");
  sim::CreateFile("C:\\logs\\error.log", "0123456789\r\nabcdefgh\r\nlast\r\n");  // 28 bytes
  struct TailCase {
    size_t maxBytes;
    Lines expected;
  };
  const TailCase cases[] = {
      {28, {"0123456789", "abcdefgh", "last"}},
      {16, {"abcdefgh", "last"}},  // the tail begins with "abcdefgh": a whole line
      {15, {"abcdefgh", "last"}},  // reading from an even offset, the tail begins with it too
      {13, {"last"}},              // the tail begins inside "abcdefgh"
      {6, {"last"}},               // "last\r\n" exactly
      {3, {}},
  };
  for (const TailCase& c : cases) {
    const LogTail tail = ReadLogTail("C:\\logs\\error.log", c.maxBytes);
    EXPECT_TRUE(tail.found);
    EXPECT_EQ(tail.size, 28u);
    EXPECT_EQ(tail.cut, c.maxBytes < 28) << c.maxBytes;
    EXPECT_EQ(tail.lines, c.expected) << c.maxBytes;
  }
}

TEST_F(SimulatedMachine, ReadLogTailOfAUtf16Log) {
  sim::CreateDirectories("C:\\logs");
  const std::string bytes = "\xFF\xFE" + Utf16Le("first line\r\nsecond line\r\nthird line\r\n");
  sim::CreateFile("C:\\logs\\error.log", bytes);
  // An odd count: the read still starts at a whole unit.
  const LogTail tail = ReadLogTail("C:\\logs\\error.log", 27);
  EXPECT_TRUE(tail.cut);
  EXPECT_EQ(tail.lines, (Lines{"third line"}));
  EXPECT_EQ(ReadLogTail("C:\\logs\\error.log", bytes.size()).lines,
            (Lines{"first line", "second line", "third line"}));
}

TEST_F(SimulatedMachine, ATenMegabyteLogIsReadOnlyAtItsTail) {
  sim::CreateDirectories("C:\\vemtra\\apache\\logs");
  std::string log;
  int lineCount = 0;
  while (log.size() < 10 * 1024 * 1024) {
    const std::string number = std::to_string(lineCount++);
    log += "[Sun Dec 13 04:32:08.123456 2026] [core:notice] [pid 1:tid 2] line " +
           std::string(8 - number.size(), '0') + number + "\r\n";
  }
  log += "the last line, still being writ";
  sim::CreateFile("C:\\vemtra\\apache\\logs\\error.log", log);

  const LogTail tail = ReadLogTail("C:\\vemtra\\apache\\logs\\error.log");
  EXPECT_TRUE(tail.found);
  EXPECT_EQ(tail.size, log.size());
  EXPECT_TRUE(tail.cut);
  size_t bytes = 0;
  for (const Text& line : tail.lines) bytes += line.size() + 2;
  EXPECT_LE(bytes, kDefaultLogTailBytes);
  ASSERT_GE(tail.lines.size(), 2u);
  EXPECT_EQ(tail.lines.back(), "the last line, still being writ");
  // The lines come from the file's end and follow each other.
  const std::string previous = std::to_string(lineCount - 1);
  EXPECT_NE(tail.lines[tail.lines.size() - 2].find("line " + std::string(8 - previous.size(), '0') + previous),
            std::string::npos);
  EXPECT_GT(tail.lines.size(), kDefaultLogTailBytes / 100);
}

TEST(FindInLogLine, MatchesOnlyWhereACharacterBegins) {
  struct FindCase {
    std::string_view line, phrase;
    size_t from, expected;
  };
  const FindCase cases[] = {
      {"[ERROR] Aborting", "Aborting", 0, 8},
      {"[ERROR] Aborting", "Aborting", 9, Text::npos},
      {"\xB7\x41" "ABC", "ABC", 0, 2},           // the first "A" is the second byte of a character
      {"\xB7\x41" "BC", "ABC", 0, Text::npos},
      {"D:\\嘰\\data", "\\data", 0, 5},       // 嘰 ends in 0x5C
      {"嘰嘰", "\\", 0, Text::npos},
      {"", "x", 0, Text::npos},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindInLogLine(c.line, c.phrase, c.from), c.expected) << c.line;
    EXPECT_EQ(FindInLogLine(c.line, c.phrase, c.from), FindText(c.line, c.phrase, c.from)) << c.line;
  }
}

// --- The last start's lines ----------------------------------------------

// An Apache 2.4 log of four runs: A stopped normally, B failed for a port,
// C ran and was stopped, D failed with a syntax error written without stamps.
const Lines kApacheRuns = {
    "[Sat Dec 12 20:00:00.000001 2026] [mpm_winnt:notice] [pid 100:tid 200] AH00455: Apache/2.4.39 (Win64) "
    "configured -- resuming normal operations",
    "[Sat Dec 12 20:00:00.000002 2026] [mpm_winnt:notice] [pid 100:tid 200] AH00418: Parent: Created child process 101",
    "[Sat Dec 12 20:10:00.000001 2026] [mpm_winnt:notice] [pid 101:tid 300] AH00364: Child: All worker threads have "
    "exited.",
    "[Sat Dec 12 20:10:00.000002 2026] [mpm_winnt:notice] [pid 100:tid 200] AH00430: Parent: Child process 101 exited "
    "successfully.",
    "[Sat Dec 12 21:00:00.000001 2026] [core:error] [pid 110:tid 210] (OS 10048)Only one usage of each socket address "
    "(protocol/network address/port) is normally permitted.  : AH00072: make_sock: could not bind to address 0.0.0.0:80",
    "[Sat Dec 12 21:00:00.000002 2026] [core:alert] [pid 110:tid 210] AH00451: no listening sockets available, shutting "
    "down",
    "[Sun Dec 13 04:00:00.000001 2026] [mpm_winnt:notice] [pid 120:tid 220] AH00455: Apache/2.4.39 (Win64) "
    "configured -- resuming normal operations",
    "[Sun Dec 13 04:00:00.000002 2026] [core:notice] [pid 120:tid 220] AH00094: Command line: 'httpd.exe -d "
    "C:/vemtra/apache'",
    "[Sun Dec 13 04:30:00.000001 2026] [mpm_winnt:notice] [pid 120:tid 220] AH00422: Parent: Received shutdown signal "
    "-- Shutting down the server.",
    "[Sun Dec 13 04:30:01.000001 2026] [mpm_winnt:notice] [pid 121:tid 320] AH00364: Child: All worker threads have "
    "exited.",
    "[Sun Dec 13 04:30:01.000002 2026] [mpm_winnt:notice] [pid 120:tid 220] AH00430: Parent: Child process 121 exited "
    "successfully.",
    "AH00526: Syntax error on line 52 of C:/vemtra/apache/conf/httpd.conf:",
    "Invalid command 'Foo', perhaps misspelled or defined by a module not included in the server configuration",
};

// A MySQL 5.5 log of three runs: a port conflict, a run stopped normally,
// and a start that fails on an option (each ends with "Shutdown complete").
const Lines kMySql55Runs = {
    "130225 17:40:33 [Note] Plugin 'FEDERATED' is disabled.",
    "130225 17:40:34 [ERROR] Can't start server: Bind on TCP/IP port: No such file or directory",
    "130225 17:40:34 [ERROR] Do you already have another mysqld server running on port: 3306 ?",
    "130225 17:40:34 [ERROR] Aborting",
    "",
    "130225 17:40:35  InnoDB: Starting shutdown...",
    "130225 17:40:35  InnoDB: Shutdown completed; log sequence number 1629170",
    "130225 17:40:35 [Note] C:\\vemtra\\mysql\\bin\\mysqld: Shutdown complete",
    "",
    "130226  9:00:01 [Note] Plugin 'FEDERATED' is disabled.",
    "130226  9:00:02 [Note] C:\\vemtra\\mysql\\bin\\mysqld: ready for connections.",
    "Version: '5.5.28'  socket: ''  port: 3306  MySQL Community Server (GPL)",
    "130226 18:00:00 [Note] C:\\vemtra\\mysql\\bin\\mysqld: Normal shutdown",
    "130226 18:00:01  InnoDB: Shutdown completed; log sequence number 1629180",
    "130226 18:00:01 [Note] C:\\vemtra\\mysql\\bin\\mysqld: Shutdown complete",
    "",
    "130227  8:15:00 [Note] Plugin 'FEDERATED' is disabled.",
    "130227  8:15:00 [ERROR] C:\\vemtra\\mysql\\bin\\mysqld: unknown variable 'query_cache_sise=0'",
    "130227  8:15:00 [ERROR] Aborting",
    "",
    "130227  8:15:01  InnoDB: Starting shutdown...",
    "130227  8:15:01  InnoDB: Shutdown completed; log sequence number 1629190",
    "130227  8:15:01 [Note] C:\\vemtra\\mysql\\bin\\mysqld: Shutdown complete",
    "",
};

Lines Slice(const Lines& lines, size_t first, size_t end) {
  return Lines(lines.begin() + static_cast<ptrdiff_t>(first), lines.begin() + static_cast<ptrdiff_t>(end));
}

LogTime Local(int year, int month, int day, int hour, int minute, int second) {
  return LogTime{year, month, day, hour, minute, second, 0, std::nullopt};
}

TEST(LinesSince, OnlyTheLinesOfTheLastStart) {
  const Lines lastApacheRun = Slice(kApacheRuns, 11, kApacheRuns.size());
  EXPECT_EQ(LinesSince(kApacheRuns, kApacheLogDialect, Local(2026, 12, 13, 4, 32, 0)), lastApacheRun);
  // Unstamped lines after a run's end go with the next stamped line.
  Lines withLaterStart = kApacheRuns;
  withLaterStart.push_back(
      "[Sun Dec 13 05:00:00.000001 2026] [mpm_winnt:notice] [pid 130:tid 230] AH00455: Apache/2.4.39 (Win64) "
      "configured -- resuming normal operations");
  EXPECT_EQ(LinesSince(withLaterStart, kApacheLogDialect, Local(2026, 12, 13, 4, 59, 0)),
            Slice(withLaterStart, 11, withLaterStart.size()));
  EXPECT_EQ(LinesSince(withLaterStart, kApacheLogDialect, Local(2026, 12, 13, 5, 0, 1)), Lines{});

  const Lines lastMySqlRun = Slice(kMySql55Runs, 16, kMySql55Runs.size());
  EXPECT_EQ(LinesSince(kMySql55Runs, kMySqlLogDialect, Local(2013, 2, 27, 8, 15, 0)), lastMySqlRun);
  // A line without a stamp goes with the stamped line before it.
  EXPECT_EQ(LinesSince(kMySql55Runs, kMySqlLogDialect, Local(2013, 2, 26, 9, 0, 2)), Slice(kMySql55Runs, 10, 24));
  // Since a moment after the last line: nothing was written.
  EXPECT_EQ(LinesSince(kMySql55Runs, kMySqlLogDialect, Local(2013, 2, 28, 0, 0, 0)), Lines{});
}

TEST(LinesSince, LogsInUtcLinesBeforeTheFirstStampAndLogsWithoutStamps) {
  const Lines utcLog = {
      "InnoDB: the end of a message whose stamp was cut off",
      "2026-12-13T04:32:07.999999Z 0 [Note] C:\\vemtra\\mysql\\bin\\mysqld.exe (mysqld 5.7.30) starting as process 7",
      "2026-12-13T04:32:08.000001Z 0 [ERROR] unknown variable 'x=1'",
      "2026-12-13T04:32:08.000002Z 0 [ERROR] Aborting",
  };
  // Since 12:32:08 in China: the lines from 04:32:08 UTC.
  const LogTime since{2026, 12, 13, 12, 32, 8, 0, 8 * 60};
  EXPECT_EQ(LinesSince(utcLog, kMySqlLogDialect, since), Slice(utcLog, 2, 4));
  // The line before the first stamp is never given.
  EXPECT_EQ(LinesSince(utcLog, kMySqlLogDialect, Local(2000, 1, 1, 0, 0, 0)), Slice(utcLog, 1, 4));

  EXPECT_EQ(LinesSince({"InnoDB: Operating system error number 2 in a file operation.", "no stamp"},
                       kMySqlLogDialect, since),
            std::nullopt);
  EXPECT_EQ(LinesSince({}, kApacheLogDialect, since), std::nullopt);
  // Apache's stamps are not MySQL's.
  EXPECT_EQ(LinesSince(kApacheRuns, kMySqlLogDialect, since), std::nullopt);
}

TEST(LinesOfLastRun, AfterTheLastRunsEndOrFromTheLastStart) {
  EXPECT_EQ(LinesOfLastRun(kApacheRuns, kApacheLogDialect, 100), Slice(kApacheRuns, 11, kApacheRuns.size()));
  // The last run's own shutdown stays in it; the blank line after it does not end it.
  EXPECT_EQ(LinesOfLastRun(kMySql55Runs, kMySqlLogDialect, 100), Slice(kMySql55Runs, 16, kMySql55Runs.size()));
  EXPECT_EQ(LinesOfLastRun(kMySql55Runs, kMySqlLogDialect, 3), Slice(kMySql55Runs, 21, kMySql55Runs.size()));
  EXPECT_EQ(LinesOfLastRun(kMySql55Runs, kMySqlLogDialect, 0), Lines{});

  // Apache: a run that was stopped, then one started and still running.
  const Lines apacheRunning = Slice(kApacheRuns, 0, 8);
  EXPECT_EQ(LinesOfLastRun(apacheRunning, kApacheLogDialect, 100), Slice(kApacheRuns, 6, 8));

  // MySQL 8.0: a run that crashed (no shutdown), then a start that fails.
  const Lines mySql80 = {
      "2026-12-12T01:00:00.000001Z 0 [System] [MY-010116] [Server] C:\\vemtra\\mysql\\bin\\mysqld.exe (mysqld 8.0.20) "
      "starting as process 100",
      "2026-12-12T01:00:02.000001Z 0 [System] [MY-010931] [Server] C:\\vemtra\\mysql\\bin\\mysqld.exe: ready for "
      "connections. Version: '8.0.20'  socket: ''  port: 3306  MySQL Community Server - GPL.",
      "2026-12-13T04:32:08.000001Z 0 [System] [MY-010116] [Server] C:\\vemtra\\mysql\\bin\\mysqld.exe (mysqld 8.0.20) "
      "starting as process 200",
      "2026-12-13T04:32:08.000002Z 0 [ERROR] [MY-010172] [Server] failed to set datadir to C:\\vemtra\\mysql\\data\\ "
      "(OS errno: 2 - No such file or directory)",
      "2026-12-13T04:32:08.000003Z 0 [ERROR] [MY-010119] [Server] Aborting",
      "2026-12-13T04:32:08.000004Z 0 [System] [MY-010910] [Server] C:\\vemtra\\mysql\\bin\\mysqld.exe: Shutdown "
      "complete (mysqld 8.0.20)  MySQL Community Server - GPL.",
  };
  EXPECT_EQ(LinesOfLastRun(mySql80, kMySqlLogDialect, 100), Slice(mySql80, 2, 6));

  // No marker at all: the last lines.
  const Lines noMarkers = {"a", "b", "c", "d"};
  EXPECT_EQ(LinesOfLastRun(noMarkers, kMySqlLogDialect, 2), Slice(noMarkers, 2, 4));
  EXPECT_EQ(LinesOfLastRun(noMarkers, kApacheLogDialect, 10), noMarkers);
}

TEST(RunMarkers, EndsAndBeginningsOfEachVersion) {
  struct MarkerCase {
    const LogDialect* dialect;
    const char* line;
    bool ends, begins;
  };
  const MarkerCase cases[] = {
      {&kApacheLogDialect, "[Sun Dec 13 04:30:01.000001 2026] [mpm_winnt:notice] [pid 1:tid 2] AH00364: Child: All "
                           "worker threads have exited.", true, false},
      {&kApacheLogDialect, "[Sun Dec 13 04:30:01 2026] [notice] Parent: Child process exited successfully.", true, false},
      {&kApacheLogDialect, "[Sun Dec 13 04:30:01.1 2026] [mpm_winnt:notice] [pid 1:tid 2] AH00431: Parent: Forcing "
                           "termination of child process 3", true, false},
      {&kApacheLogDialect, "[Sun Dec 13 04:30:01.1 2026] [mpm_winnt:notice] [pid 1:tid 2] AH00418: Parent: Created "
                           "child process 3", false, false},
      {&kApacheLogDialect, "[Sun Dec 13 04:30:01 2026] [notice] Apache/2.2.25 (Win32) configured -- resuming normal "
                           "operations", false, true},
      {&kMySqlLogDialect, "061213 14:32:08 [Note] C:\\mysql\\bin\\mysqld-nt: Shutdown complete", true, false},
      {&kMySqlLogDialect, "161213 14:32:08  InnoDB: Shutdown completed; log sequence number 0 43655", false, false},
      {&kMySqlLogDialect, "2013-05-15 13:44:29 7552 [Note] C:\\mysql\\bin\\mysqld.exe (mysqld 5.6.12) starting as "
                          "process 7552 ...", false, true},
      {&kMySqlLogDialect, "161213  4:32:08 [Note] mysqld (mysqld 5.5.62) starting", false, true},
      {&kMySqlLogDialect, "161213  4:32:08 [Note] mysqld: ready for connections.", false, false},
  };
  for (const MarkerCase& c : cases) {
    EXPECT_EQ(c.dialect->endsRun(c.line), c.ends) << c.line;
    EXPECT_EQ(c.dialect->beginsRun(c.line), c.begins) << c.line;
  }
}

}  // namespace
