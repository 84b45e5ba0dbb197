// How Apache httpd writes its error log on Windows: its stamps and levels,
// the lines of a run's start and end, and the causes its lines name.
#include <string_view>

#include "servers/log_dialect.h"
#include "servers/log_matching.h"
#include "servers/server_files.h"
#include "support/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsApacheMessageCode(std::string_view text) {
  if (text.size() < 8 || !StartsWith(text, "AH") || text[7] != ':') return false;
  for (size_t i = 2; i < 7; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

LogLevel ApacheLevel(std::string_view line) {
  // The ServerName notice comes as an alert, or as a startup message.
  if (Contains(line, "AH00558:")) return LogLevel::Other;
  if (ApacheLineTime(line)) {
    // "[stamp] [module:level] ..." or "[stamp] [level] ..."
    const auto rest = After(line, "] [");
    if (!rest) return LogLevel::Other;
    const std::string_view token = UpTo(*rest, "]");
    const size_t colon = token.rfind(':');
    const std::string_view level = colon == std::string_view::npos ? token : token.substr(colon + 1);
    if (level == "emerg" || level == "alert" || level == "crit" || level == "error") return LogLevel::Error;
    if (level == "notice" || level == "info" || level == "debug" || StartsWith(level, "trace")) {
      return LogLevel::Informational;
    }
    return LogLevel::Other;
  }
  // Startup messages go without a stamp: "AH00451: ...", "(OS 10048)...".
  // Other lines without a stamp continue the message before them.
  if (IsApacheMessageCode(line) || StartsWith(line, "(")) return LogLevel::Error;
  return LogLevel::Other;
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
void MatchApacheSyntaxError(LogLineMatches& m) {
  constexpr std::string_view kMarker = "Syntax error on line ";
  const std::string_view line = m.Line();
  size_t at = FindInLogLine(line, kMarker);
  if (at == Text::npos) return;
  for (size_t next; (next = FindInLogLine(line, kMarker, at + kMarker.size())) != Text::npos;) at = next;
  const std::string_view rest = line.substr(at + kMarker.size());
  LogFinding finding = FindingOf(LogCause::ConfigSyntax);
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
  if (TrimmedDetail(reason).empty() && next < m.Lines().size() && !ApacheLineTime(m.Lines()[next]) &&
      !TrimmedDetail(m.Lines()[next]).empty()) {
    finding.extraLine = m.Lines()[next];
    explainsThrough = next;
  }
  m.AddThrough(std::move(finding), explainsThrough);
}

void MatchApacheModuleLoad(LogLineMatches& m) {
  const std::string_view line = m.Line();
  if (const auto rest = After(line, "Cannot load ")) {
    const size_t into = FindInLogLine(*rest, " into server");
    if (into != Text::npos) {
      LogFinding finding = FindingOf(LogCause::ModuleLoadFailed);
      finding.file = TrimmedDetail(rest->substr(0, into));
      m.Add(std::move(finding));
    }
  }
  // A module built for another Apache: "API module structure 'x_module' in
  // file C:/x/mod_x.so is garbled - expected signature ...", "Can't locate
  // API module structure `x_module' in file C:/x/mod_x.so: ...".
  if (Contains(line, "API module structure") && (Contains(line, "is garbled") || Contains(line, "Can't locate"))) {
    LogFinding finding = FindingOf(LogCause::ModuleLoadFailed);
    if (const auto file = After(line, " in file ")) finding.file = TrimmedDetail(UpTo(UpTo(*file, " is garbled"), ": "));
    m.Add(std::move(finding));
  }
}

void MatchApacheLine(LogLineMatches& m) {
  const std::string_view line = m.Line();
  if (const auto address = After(line, "could not bind to address ")) {
    LogFinding finding = FindingOf(LogCause::PortInUse);
    ReadBindAddress(*address, finding);
    finding.osError = ApacheOsError(line);
    m.Add(std::move(finding));
  }
  if (Contains(line, "no listening sockets available")) m.Add(FindingOf(LogCause::PortInUse), CauseWeight::FollowsFrom);
  MatchApacheSyntaxError(m);
  MatchApacheModuleLoad(m);
  for (std::string_view marker : {"could not open error log file ", "could not open transfer log file "}) {
    if (const auto file = After(line, marker)) {
      LogFinding finding = FindingOf(LogCause::LogUnopenable);
      finding.file = TrimmedDetail(*file);
      finding.osError = ApacheOsError(line);
      m.Add(std::move(finding));
    }
  }
  if (Contains(line, "Unable to open logs")) m.Add(FindingOf(LogCause::LogUnopenable), CauseWeight::LastResort);
}

bool IsApacheGenericFailure(std::string_view line) {
  return Contains(line, "Configuration Failed") || Contains(line, "Pre-configuration failed") ||
         Contains(line, "Configuration check failed");
}

bool BeginsApacheRun(std::string_view line) { return Contains(line, "configured -- resuming normal operations"); }

bool EndsApacheRun(std::string_view line) {
  return Contains(line, "All worker threads have exited") ||
         (Contains(line, "Parent: Child process") && Contains(line, "exited successfully")) ||
         Contains(line, "Forcing termination of child process") || Contains(line, "Apache server shutdown initiated");
}

}  // namespace

const LogDialect kApacheLogDialect = {ApacheLineTime, BeginsApacheRun, EndsApacheRun, ApacheLevel, MatchApacheLine,
                               IsApacheGenericFailure};
