#include "servers/log_causes.h"

#include <array>
#include <optional>
#include <string_view>

#include "servers/server_files.h"

namespace {

// How directly a line says its cause.
enum class Weight {
  Names,        // the line names the cause
  FollowsFrom,  // the line follows from a cause that another line would name
  LastResort,   // the line reports a failure that many causes lead to
};

struct Candidate {
  LogFinding finding;
  Weight weight = Weight::Names;
  size_t index = 0;            // of the line
  size_t explainsThrough = 0;  // the last line that belongs to the same message
};

enum class Severity { Error, Other, Informational };

constexpr std::array<LogCause, 11> kCausesByDecisiveness = {
    LogCause::PortInUse,        LogCause::ModuleLoadFailed, LogCause::ConfigSyntax,      LogCause::LogUnopenable,
    LogCause::UnknownOption,    LogCause::DataDirMissing,   LogCause::InnoDbFileLocked,  LogCause::InnoDbFileMissing,
    LogCause::InnoDbOsError,    LogCause::InnoDbCorruption, LogCause::SystemTablesMissing,
};

// The lines an InnoDB message may take after its first one.
constexpr size_t kMaxInnoDbMessageLines = 12;

bool Contains(std::string_view line, std::string_view phrase) { return FindInLogLine(line, phrase) != Text::npos; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text after the first `marker`; nothing without one.
std::optional<std::string_view> After(std::string_view line, std::string_view marker) {
  const size_t at = FindInLogLine(line, marker);
  if (at == Text::npos) return std::nullopt;
  return line.substr(at + marker.size());
}

// The text before the first `end`; all of it without one.
std::string_view UpTo(std::string_view text, std::string_view end) {
  const size_t at = FindInLogLine(text, end);
  return at == Text::npos ? text : text.substr(0, at);
}

// Spaces and tabs trimmed at both ends, and full stops at the end.
Text TrimmedPhrase(std::string_view text) { return Text(TrimmedEnd(TrimmedStart(text, " \t"), " \t.")); }

// The decimal number at the start of the text (up to nine digits); 0
// without one.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (size_t i = 0; i < text.size() && i < 9 && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  return value;
}

int NumberAfter(std::string_view line, std::string_view marker) {
  const auto rest = After(line, marker);
  return rest ? LeadingNumber(*rest) : 0;
}

LogFinding Finding(LogCause cause) {
  LogFinding finding;
  finding.cause = cause;
  return finding;
}

// Collects the candidates of one line.
class LineMatches {
 public:
  LineMatches(const std::vector<Text>& lines, size_t index, std::vector<Candidate>& found)
      : lines_(lines), index_(index), found_(found) {}

  std::string_view Line() const { return lines_[index_]; }
  const std::vector<Text>& Lines() const { return lines_; }
  size_t Index() const { return index_; }

  void Add(LogFinding finding, Weight weight = Weight::Names) { AddThrough(std::move(finding), index_, weight); }

  void AddThrough(LogFinding finding, size_t explainsThrough, Weight weight = Weight::Names) {
    finding.line = lines_[index_];
    found_.push_back({std::move(finding), weight, index_, explainsThrough});
  }

 private:
  const std::vector<Text>& lines_;
  size_t index_;
  std::vector<Candidate>& found_;
};

// --- Apache ---------------------------------------------------------------

bool IsApacheMessageCode(std::string_view text) {
  if (text.size() < 8 || !StartsWith(text, "AH") || text[7] != ':') return false;
  for (size_t i = 2; i < 7; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

Severity ApacheSeverity(std::string_view line) {
  // The ServerName notice comes as an alert, or as a startup message.
  if (Contains(line, "AH00558:")) return Severity::Other;
  if (ApacheLineTime(line)) {
    // "[stamp] [module:level] ..." or "[stamp] [level] ..."
    const auto rest = After(line, "] [");
    if (!rest) return Severity::Other;
    const std::string_view token = UpTo(*rest, "]");
    const size_t colon = token.rfind(':');
    const std::string_view level = colon == std::string_view::npos ? token : token.substr(colon + 1);
    if (level == "emerg" || level == "alert" || level == "crit" || level == "error") return Severity::Error;
    if (level == "notice" || level == "info" || level == "debug" || StartsWith(level, "trace")) {
      return Severity::Informational;
    }
    return Severity::Other;
  }
  // Startup messages go without a stamp: "AH00451: ...", "(OS 10048)...".
  // Other lines without a stamp continue the message before them.
  if (IsApacheMessageCode(line) || StartsWith(line, "(")) return Severity::Error;
  return Severity::Other;
}

// The system error of "(OS 10048)Only one usage ...".
int ApacheOsError(std::string_view line) { return NumberAfter(line, "(OS "); }

// "0.0.0.0:80", "[::]:443" into the finding's address and port.
void ReadBindAddress(std::string_view text, LogFinding& finding) {
  const std::string_view token = UpTo(text, " ");
  const size_t colon = token.rfind(':');
  if (colon == std::string_view::npos) return;
  std::string_view address = token.substr(0, colon);
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  }
  finding.address = Text(address);
  finding.port = PortNumber(token.substr(colon + 1), PortText::Leading).value_or(0);
}

// "... Syntax error on line 52 of C:/x/conf/httpd.conf: <reason>", where
// the reason may follow on the next line; the innermost location of an
// Include chain ("... of httpd.conf: Syntax error on line 3 of
// extra/httpd-ssl.conf: ...").
void MatchApacheSyntaxError(LineMatches& m) {
  constexpr std::string_view kMarker = "Syntax error on line ";
  const std::string_view line = m.Line();
  size_t at = FindInLogLine(line, kMarker);
  if (at == Text::npos) return;
  for (size_t next; (next = FindInLogLine(line, kMarker, at + kMarker.size())) != Text::npos;) at = next;
  const std::string_view rest = line.substr(at + kMarker.size());
  LogFinding finding = Finding(LogCause::ConfigSyntax);
  finding.fileLine = LeadingNumber(rest);
  std::string_view reason;
  if (const auto file = After(rest, " of ")) {
    // The file ends at a ':' followed by a space or the end ("C:/" is no end).
    size_t end = 0;
    while (end < file->size() && !((*file)[end] == ':' && (end + 1 == file->size() || (*file)[end + 1] == ' '))) ++end;
    finding.file = Text(file->substr(0, end));
    if (end < file->size()) reason = file->substr(end + 1);
  }
  size_t explainsThrough = m.Index();
  const size_t next = m.Index() + 1;
  if (TrimmedPhrase(reason).empty() && next < m.Lines().size() && !ApacheLineTime(m.Lines()[next]) &&
      !TrimmedPhrase(m.Lines()[next]).empty()) {
    finding.extraLine = m.Lines()[next];
    explainsThrough = next;
  }
  m.AddThrough(std::move(finding), explainsThrough);
}

void MatchApacheModuleLoad(LineMatches& m) {
  const std::string_view line = m.Line();
  if (const auto rest = After(line, "Cannot load ")) {
    const size_t into = FindInLogLine(*rest, " into server");
    if (into != Text::npos) {
      LogFinding finding = Finding(LogCause::ModuleLoadFailed);
      finding.file = TrimmedPhrase(rest->substr(0, into));
      m.Add(std::move(finding));
    }
  }
  // A module built for another Apache: "API module structure 'x_module' in
  // file C:/x/mod_x.so is garbled - expected signature ...", "Can't locate
  // API module structure `x_module' in file C:/x/mod_x.so: ...".
  if (Contains(line, "API module structure") && (Contains(line, "is garbled") || Contains(line, "Can't locate"))) {
    LogFinding finding = Finding(LogCause::ModuleLoadFailed);
    if (const auto file = After(line, " in file ")) finding.file = TrimmedPhrase(UpTo(UpTo(*file, " is garbled"), ": "));
    m.Add(std::move(finding));
  }
}

void MatchApacheLine(LineMatches& m) {
  const std::string_view line = m.Line();
  if (const auto address = After(line, "could not bind to address ")) {
    LogFinding finding = Finding(LogCause::PortInUse);
    ReadBindAddress(*address, finding);
    finding.osError = ApacheOsError(line);
    m.Add(std::move(finding));
  }
  if (Contains(line, "no listening sockets available")) m.Add(Finding(LogCause::PortInUse), Weight::FollowsFrom);
  MatchApacheSyntaxError(m);
  MatchApacheModuleLoad(m);
  for (std::string_view marker : {"could not open error log file ", "could not open transfer log file "}) {
    if (const auto file = After(line, marker)) {
      LogFinding finding = Finding(LogCause::LogUnopenable);
      finding.file = TrimmedPhrase(*file);
      finding.osError = ApacheOsError(line);
      m.Add(std::move(finding));
    }
  }
  if (Contains(line, "Unable to open logs")) m.Add(Finding(LogCause::LogUnopenable), Weight::LastResort);
}

bool IsApacheGenericFailure(std::string_view line) {
  return Contains(line, "Configuration Failed") || Contains(line, "Pre-configuration failed") ||
         Contains(line, "Configuration check failed");
}

// --- MySQL ----------------------------------------------------------------

Severity MySqlSeverity(std::string_view line) {
  struct Tag {
    std::string_view text;
    Severity severity;
  };
  constexpr Tag kTags[] = {{"[ERROR]", Severity::Error},
                           {"[Warning]", Severity::Other},
                           {"[Note]", Severity::Informational},
                           {"[System]", Severity::Informational}};
  size_t first = Text::npos;
  Severity severity = Severity::Other;
  for (const Tag& tag : kTags) {
    const size_t at = FindInLogLine(line, tag.text);
    if (at < first) {
      first = at;
      severity = tag.severity;
    }
  }
  if (first != Text::npos) return severity;
  // Lines without a level tag: 5.0/5.1's InnoDB, bootstrap errors.
  if (Contains(line, "ERROR:") || Contains(line, "InnoDB: Error")) return Severity::Error;
  return Severity::Other;
}

// "unknown variable 'x=1'", "unknown option '--x'": the name.
Text OptionName(std::string_view quoted) {
  std::string_view name = UpTo(quoted, "'");
  while (StartsWith(name, "-")) name.remove_prefix(1);
  return Text(UpTo(name, "="));
}

// The file an InnoDB line names, if it names one.
Text InnoDbFileIn(std::string_view line) {
  if (const auto file = After(line, "File name ")) return TrimmedPhrase(*file);
  if (const auto file = After(line, "Unable to lock ")) return TrimmedPhrase(UpTo(UpTo(*file, ","), " error"));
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

void AddInnoDb(LineMatches& m, LogFinding finding) {
  const size_t end = InnoDbMessageEnd(m.Lines(), m.Index());
  for (size_t i = m.Index(); i <= end && finding.file.empty(); ++i) finding.file = InnoDbFileIn(m.Lines()[i]);
  m.AddThrough(std::move(finding), end);
}

void MatchInnoDb(LineMatches& m) {
  const std::string_view line = m.Line();
  if (const auto number = After(line, "Operating system error number ")) {
    const int osError = LeadingNumber(*number);
    const LogCause cause = osError == 2 || osError == 3     ? LogCause::InnoDbFileMissing
                           : osError == 32 || osError == 33 ? LogCause::InnoDbFileLocked
                                                            : LogCause::InnoDbOsError;
    LogFinding finding = Finding(cause);
    finding.osError = osError;
    AddInnoDb(m, std::move(finding));
  }
  if (Contains(line, "Unable to lock ")) {
    LogFinding finding = Finding(LogCause::InnoDbFileLocked);
    finding.osError = NumberAfter(line, "error: ");
    AddInnoDb(m, std::move(finding));
  }
  if (Contains(line, "another mysqld process using the same InnoDB") ||
      Contains(line, "another program is using InnoDB's files")) {
    AddInnoDb(m, Finding(LogCause::InnoDbFileLocked));
  }
  if (Contains(line, "cannot find the path specified") || Contains(line, "cannot find the file specified") ||
      Contains(line, "Could not find a valid tablespace file") || Contains(line, "Cannot open datafile")) {
    AddInnoDb(m, Finding(LogCause::InnoDbFileMissing));
  }
  if (Contains(line, "corrupt") || Contains(line, "Corrupt") || Contains(line, "checksum mismatch") ||
      Contains(line, "Checksum mismatch")) {
    AddInnoDb(m, Finding(LogCause::InnoDbCorruption));
  }
}

void MatchMySqlLine(LineMatches& m) {
  const std::string_view line = m.Line();
  if (Contains(line, "Bind on TCP/IP port")) {
    LogFinding finding = Finding(LogCause::PortInUse);
    finding.osError = NumberAfter(line, "Got error: ");
    m.Add(std::move(finding));
  }
  if (const auto port = After(line, "server running on port: ")) {
    LogFinding finding = Finding(LogCause::PortInUse);
    finding.port = PortNumber(*port, PortText::Leading).value_or(0);
    m.Add(std::move(finding));
  }
  if (const auto file = After(line, "in config file ")) {
    constexpr std::string_view kAtLine = " at line ";
    const size_t at = FindInLogLine(*file, kAtLine);
    if (at != Text::npos) {
      LogFinding finding = Finding(LogCause::ConfigSyntax);
      finding.file = Text(file->substr(0, at));
      finding.fileLine = LeadingNumber(file->substr(at + kAtLine.size()));
      m.Add(std::move(finding));
    }
  }
  for (std::string_view marker : {"unknown variable '", "unknown option '"}) {
    if (const auto option = After(line, marker)) {
      LogFinding finding = Finding(LogCause::UnknownOption);
      finding.option = OptionName(*option);
      m.Add(std::move(finding));
    }
  }
  if (const auto folder = After(line, "Can't change dir to '")) {
    LogFinding finding = Finding(LogCause::DataDirMissing);
    finding.file = Text(UpTo(*folder, "'"));
    finding.osError = NumberAfter(line, "Errcode: ");
    m.Add(std::move(finding));
  }
  if (const auto folder = After(line, "failed to set datadir to ")) {
    LogFinding finding = Finding(LogCause::DataDirMissing);
    finding.file = TrimmedPhrase(UpTo(*folder, " ("));
    finding.osError = NumberAfter(line, "errno: ");
    m.Add(std::move(finding));
  }
  if ((Contains(line, "privilege tables") && Contains(line, "Can't open")) ||
      (Contains(line, "Table 'mysql.") && Contains(line, "doesn't exist"))) {
    m.Add(Finding(LogCause::SystemTablesMissing));
  }
  if (Contains(line, "Data Dictionary initialization failed") ||
      Contains(line, "Failed to find valid data directory")) {
    m.Add(Finding(LogCause::SystemTablesMissing), Weight::FollowsFrom);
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

// --- Choosing ---------------------------------------------------------------

// Details the first finding of a cause lacks, from a later one.
void FillMissingDetails(LogFinding& finding, const LogFinding& later) {
  if (finding.address.empty()) finding.address = later.address;
  if (finding.port == 0) finding.port = later.port;
  if (finding.file.empty()) {
    finding.file = later.file;
    finding.fileLine = later.fileLine;
  }
  if (finding.option.empty()) finding.option = later.option;
  if (finding.osError == 0) finding.osError = later.osError;
}

// Each cause once, of the candidates of one weight, most decisive first.
std::vector<LogFinding> FindingsOfWeight(const std::vector<Candidate>& candidates, Weight weight) {
  std::vector<LogFinding> findings;
  for (LogCause cause : kCausesByDecisiveness) {
    std::optional<LogFinding> first;
    for (const Candidate& candidate : candidates) {
      if (candidate.finding.cause != cause || candidate.weight != weight) continue;
      if (!first) {
        first = candidate.finding;
      } else {
        FillMissingDetails(*first, candidate.finding);
      }
    }
    if (first) findings.push_back(std::move(*first));
  }
  return findings;
}

}  // namespace

std::vector<LogFinding> RecogniseLog(const std::vector<Text>& lines, ServerKind kind) {
  const bool apache = kind == ServerKind::Apache;
  std::vector<Candidate> candidates;
  std::vector<Severity> severities(lines.size(), Severity::Other);
  for (size_t i = 0; i < lines.size(); ++i) {
    severities[i] = apache ? ApacheSeverity(lines[i]) : MySqlSeverity(lines[i]);
    if (severities[i] == Severity::Informational) continue;
    LineMatches matches(lines, i, candidates);
    apache ? MatchApacheLine(matches) : MatchMySqlLine(matches);
  }

  std::vector<bool> explained(lines.size(), false);
  for (const Candidate& candidate : candidates) {
    for (size_t i = candidate.index; i <= candidate.explainsThrough && i < lines.size(); ++i) explained[i] = true;
  }
  std::vector<size_t> unexplainedErrors;
  std::vector<size_t> genericFailures;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (severities[i] != Severity::Error || explained[i]) continue;
    const bool generic = apache ? IsApacheGenericFailure(lines[i]) : IsMySqlGenericFailure(lines[i]);
    (generic ? genericFailures : unexplainedErrors).push_back(i);
  }

  std::vector<LogFinding> findings = FindingsOfWeight(candidates, Weight::Names);
  if (findings.empty()) findings = FindingsOfWeight(candidates, Weight::FollowsFrom);
  if (findings.empty() && unexplainedErrors.empty()) findings = FindingsOfWeight(candidates, Weight::LastResort);

  // Lines that only report the failure stand for it when nothing else does.
  const std::vector<size_t>& others =
      unexplainedErrors.empty() && findings.empty() ? genericFailures : unexplainedErrors;
  for (size_t k = 0; k < others.size() && k < kMaxOtherErrorFindings; ++k) {
    LogFinding other = Finding(LogCause::OtherError);
    other.line = lines[others[k]];
    findings.push_back(std::move(other));
  }
  return findings;
}
