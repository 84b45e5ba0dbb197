// How MySQL writes its error log on Windows (5.0 to 8.0, with InnoDB's
// messages): its stamps and levels, the lines of a run's start and end, and
// the causes its lines name.
#include <string_view>

#include "servers/log_dialect.h"
#include "servers/log_matching.h"
#include "servers/server_files.h"
#include "support/text.h"

namespace {

// The lines an InnoDB message may take after its first one.
constexpr size_t kMaxInnoDbMessageLines = 12;

LogLevel MySqlLevel(std::string_view line) {
  struct Tag {
    std::string_view text;
    LogLevel severity;
  };
  constexpr Tag kTags[] = {{"[ERROR]", LogLevel::Error},
                           {"[Warning]", LogLevel::Other},
                           {"[Note]", LogLevel::Informational},
                           {"[System]", LogLevel::Informational}};
  size_t first = Text::npos;
  LogLevel severity = LogLevel::Other;
  for (const Tag& tag : kTags) {
    const size_t at = FindInLogLine(line, tag.text);
    if (at < first) {
      first = at;
      severity = tag.severity;
    }
  }
  if (first != Text::npos) return severity;
  // Lines without a level tag: 5.0/5.1's InnoDB, bootstrap errors.
  if (Contains(line, "ERROR:") || Contains(line, "InnoDB: Error")) return LogLevel::Error;
  return LogLevel::Other;
}

// "unknown variable 'x=1'", "unknown option '--x'": the name.
Text OptionName(std::string_view quoted) {
  std::string_view name = UpTo(quoted, "'");
  while (StartsWith(name, "-")) name.remove_prefix(1);
  return Text(UpTo(name, "="));
}

// The file an InnoDB line names, if it names one.
Text InnoDbFileIn(std::string_view line) {
  if (const auto file = After(line, "File name ")) return TrimmedDetail(*file);
  if (const auto file = After(line, "Unable to lock ")) return TrimmedDetail(UpTo(UpTo(*file, ","), " error"));
  if (const auto file = After(line, "Cannot open datafile for read-only: '")) return Text(UpTo(*file, "'"));
  if (const auto file = After(line, "Cannot open datafile '")) return Text(UpTo(*file, "'"));
  if (Contains(line, "' returned OS error")) {
    // 5.7: "InnoDB: File .\ibdata1: 'open' returned OS error 71."
    if (const auto file = After(line, "InnoDB: File ")) return Text(UpTo(*file, ": '"));
    if (const auto file = After(line, "[InnoDB] File ")) return Text(UpTo(*file, ": '"));
  }
  return Text();
}

// The last line of the InnoDB message that begins at `index`: the lines
// after it that are InnoDB's too.
size_t InnoDbMessageEnd(const std::vector<Text>& lines, size_t index) {
  size_t end = index;
  while (end + 1 < lines.size() && end - index < kMaxInnoDbMessageLines && Contains(lines[end + 1], "InnoDB")) ++end;
  return end;
}

void AddInnoDb(LogLineMatches& m, LogFinding finding) {
  const size_t end = InnoDbMessageEnd(m.Lines(), m.Index());
  for (size_t i = m.Index(); i <= end && finding.file.empty(); ++i) finding.file = InnoDbFileIn(m.Lines()[i]);
  m.AddThrough(std::move(finding), end);
}

// The number before the first " pages" after `marker` in the text.
uint32_t PagesAfter(std::string_view text, std::string_view marker) {
  const auto rest = After(text, marker);
  if (!rest) return 0;
  const size_t pages = FindInLogLine(*rest, " pages");
  if (pages == Text::npos) return 0;
  size_t start = pages;
  while (start > 0 && (*rest)[start - 1] >= '0' && (*rest)[start - 1] <= '9') --start;
  return static_cast<uint32_t>(LeadingNumber(rest->substr(start, pages - start)));
}

// InnoDB's system data file whose size differs from innodb_data_file_path:
// 5.6 on write it on one line ("... data file './ibdata1' is of a different
// size 640 pages (rounded down to MB) than specified in the .cnf file:
// initial 768 pages, ..."), earlier versions over three "InnoDB:" lines.
void MatchDataFileSize(LogLineMatches& m) {
  if (!Contains(m.Line(), " is of a different size")) return;
  const auto file = After(m.Line(), "data file ");
  if (!file) return;
  LogFinding finding = FindingOf(LogCause::InnoDbDataFileSize);
  std::string_view name = UpTo(*file, " is of a different size");
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
  finding.file = Text(name);
  const size_t end = InnoDbMessageEnd(m.Lines(), m.Index());
  Text message;
  for (size_t i = m.Index(); i <= end; ++i) message = ConcatText(message, i == m.Index() ? "" : " ", m.Lines()[i]);
  finding.filePages = PagesAfter(message, "is of a different size");
  finding.configuredPages = PagesAfter(message, "than ");
  if (finding.configuredPages == 0) finding.configuredPages = PagesAfter(message, "initial ");
  m.AddThrough(std::move(finding), end);
}

void MatchInnoDb(LogLineMatches& m) {
  const std::string_view line = m.Line();
  MatchDataFileSize(m);
  if (Contains(line, " must be writable")) {
    LogFinding finding = FindingOf(LogCause::InnoDbFileNotWritable);
    if (const auto file = After(line, "data file '")) finding.file = Text(UpTo(*file, "'"));
    AddInnoDb(m, std::move(finding));
  }
  if (const auto number = After(line, "Operating system error number ")) {
    const int osError = LeadingNumber(*number);
    const LogCause cause = osError == 2 || osError == 3     ? LogCause::InnoDbFileMissing
                           : osError == 32 || osError == 33 ? LogCause::InnoDbFileLocked
                                                            : LogCause::InnoDbOsError;
    LogFinding finding = FindingOf(cause);
    finding.osError = osError;
    AddInnoDb(m, std::move(finding));
  }
  if (Contains(line, "Unable to lock ")) {
    LogFinding finding = FindingOf(LogCause::InnoDbFileLocked);
    finding.osError = NumberAfter(line, "error: ");
    AddInnoDb(m, std::move(finding));
  }
  if (Contains(line, "another mysqld process using the same InnoDB") ||
      Contains(line, "another program is using InnoDB's files")) {
    AddInnoDb(m, FindingOf(LogCause::InnoDbFileLocked));
  }
  if (Contains(line, "cannot find the path specified") || Contains(line, "cannot find the file specified") ||
      Contains(line, "Could not find a valid tablespace file") || Contains(line, "Cannot open datafile")) {
    AddInnoDb(m, FindingOf(LogCause::InnoDbFileMissing));
  }
  if (Contains(line, "corrupt") || Contains(line, "Corrupt") || Contains(line, "checksum mismatch") ||
      Contains(line, "Checksum mismatch")) {
    AddInnoDb(m, FindingOf(LogCause::InnoDbCorruption));
  }
}

void MatchMySqlLine(LogLineMatches& m) {
  const std::string_view line = m.Line();
  if (Contains(line, "Bind on TCP/IP port")) {
    LogFinding finding = FindingOf(LogCause::PortInUse);
    finding.osError = NumberAfter(line, "Got error: ");
    m.Add(std::move(finding));
  }
  if (const auto port = After(line, "server running on port: ")) {
    LogFinding finding = FindingOf(LogCause::PortInUse);
    finding.port = PortNumber(*port, PortText::Leading).value_or(0);
    m.Add(std::move(finding));
  }
  if (const auto file = After(line, "in config file ")) {
    constexpr std::string_view kAtLine = " at line ";
    const size_t at = FindInLogLine(*file, kAtLine);
    if (at != Text::npos) {
      LogFinding finding = FindingOf(LogCause::ConfigSyntax);
      finding.file = Text(file->substr(0, at));
      finding.fileLine = LeadingNumber(file->substr(at + kAtLine.size()));
      m.Add(std::move(finding));
    }
  }
  for (std::string_view marker : {"unknown variable '", "unknown option '"}) {
    if (const auto option = After(line, marker)) {
      LogFinding finding = FindingOf(LogCause::UnknownOption);
      finding.option = OptionName(*option);
      m.Add(std::move(finding));
    }
  }
  if (const auto folder = After(line, "Can't change dir to '")) {
    LogFinding finding = FindingOf(LogCause::DataDirMissing);
    finding.file = Text(UpTo(*folder, "'"));
    finding.osError = NumberAfter(line, "Errcode: ");
    m.Add(std::move(finding));
  }
  if (const auto folder = After(line, "failed to set datadir to ")) {
    LogFinding finding = FindingOf(LogCause::DataDirMissing);
    finding.file = TrimmedDetail(UpTo(*folder, " ("));
    finding.osError = NumberAfter(line, "errno: ");
    m.Add(std::move(finding));
  }
  if ((Contains(line, "privilege tables") && Contains(line, "Can't open")) ||
      (Contains(line, "Table 'mysql.") && Contains(line, "doesn't exist"))) {
    m.Add(FindingOf(LogCause::SystemTablesMissing));
  }
  if (Contains(line, "Data Dictionary initialization failed") ||
      Contains(line, "Failed to find valid data directory")) {
    m.Add(FindingOf(LogCause::SystemTablesMissing), CauseWeight::FollowsFrom);
  }
  MatchInnoDb(m);
}

bool IsMySqlGenericFailure(std::string_view line) {
  constexpr std::string_view kPhrases[] = {"Aborting",
                                           "init function returned error",
                                           "registration as a STORAGE ENGINE failed",
                                           "Unknown/unsupported storage engine",
                                           "Failed to initialize builtin plugins",
                                           "Failed to initialize plugins",
                                           "Failed to initialize DD Storage Engine",
                                           "Cannot continue operation",
                                           "Plugin initialization aborted",
                                           "Fatal error in defaults handling"};
  for (std::string_view phrase : kPhrases) {
    if (Contains(line, phrase)) return true;
  }
  return false;
}

bool BeginsMySqlRun(std::string_view line) {
  if (Contains(line, "starting as process") || Contains(line, "[MY-010116]")) return true;
  const size_t version = FindInLogLine(line, "(mysqld ");
  return version != Text::npos && FindInLogLine(line, ") starting", version) != Text::npos;
}

// "Shutdown complete" but not InnoDB's "Shutdown completed; log sequence
// number ...", which comes before the server's own.
bool EndsMySqlRun(std::string_view line) {
  constexpr std::string_view kPhrase = "Shutdown complete";
  const size_t at = FindInLogLine(line, kPhrase);
  return at != Text::npos && (at + kPhrase.size() == line.size() || line[at + kPhrase.size()] != 'd');
}

}  // namespace

const LogDialect kMySqlLogDialect = {MySqlLineTime, BeginsMySqlRun, EndsMySqlRun, MySqlLevel, MatchMySqlLine,
                              IsMySqlGenericFailure};
