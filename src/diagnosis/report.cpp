#include "diagnosis/report.h"

#include <string>

#include "support/machine.h"

namespace {

// The words of each severity, subject and root origin: the key scripts read
// and the label people read (for an origin, how it was found; the
// candidate's number is added to its text), one row each.
template <class Value>
struct Words {
  Value value;
  const char* key;
  const char* label;
};
constexpr Words<Severity> kSeverities[] = {
    {Severity::Ok, "ok", "正常"},
    {Severity::Warning, "warning", "注意"},
    {Severity::Problem, "problem", "问题"},
};
constexpr Words<Subject> kSubjects[] = {
    {Subject::Rights, "rights", "权限"},
    {Subject::Bundle, "bundle", "Vemtra目录"},
    {Subject::Apache, "apache", "Apache"},
    {Subject::MySql, "mysql", "MySQL"},
    {Subject::ApachePorts, "apache-ports", "Apache的端口"},
    {Subject::MySqlPort, "mysql-port", "MySQL的端口"},
};
constexpr Words<RootOrigin> kOrigins[] = {
    {RootOrigin::None, "none", ""},
    {RootOrigin::Candidate, "candidate", "自动找到，第 "},
    {RootOrigin::Chosen, "chosen", "在“浏览”中选择"},
    {RootOrigin::CommandLine, "command-line", "命令行指定"},
};

// The words of a value (every value has a row).
template <class Value, size_t N>
const Words<Value>& WordsIn(const Words<Value> (&rows)[N], Value value) {
  for (const Words<Value>& row : rows) {
    if (row.value == value) return row;
  }
  return rows[0];
}

const Words<Severity>& WordsOf(Severity severity) { return WordsIn(kSeverities, severity); }
const Words<Subject>& WordsOf(Subject subject) { return WordsIn(kSubjects, subject); }
const Words<RootOrigin>& WordsOf(RootOrigin origin) { return WordsIn(kOrigins, origin); }


Text EvidenceLine(const Evidence& piece) {
  return ConcatText("       ", EvidenceLabel(piece.key), "：", piece.value, "\n");
}

}  // namespace

// A JSON string of the text: ASCII as it is, everything else as \uXXXX.
Text JsonString(const Text& text) {
  Text json = "\"";
  for (char16_t unit : ToUtf16(text)) {
    if (unit == u'"' || unit == u'\\') {
      json += '\\';
      json += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      json += static_cast<char>(unit);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      json += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) json += kHex[(unit >> shift) & 0xF];
    }
  }
  return json + "\"";
}

Text JsonMember(const char* key, const Text& value) { return ConcatText("\"", key, "\": ", JsonString(value)); }

Text RootOriginText(const Bundle& bundle) {
  const Words<RootOrigin>& words = WordsOf(bundle.origin);
  if (bundle.origin != RootOrigin::Candidate) return words.label;
  return ConcatText(words.label, std::to_string(bundle.candidate + 1), " 个候选位置");
}

Text SeverityLabel(Severity severity) { return WordsOf(severity).label; }

Text SubjectLabel(Subject subject) { return WordsOf(subject).label; }

Text EvidenceLabel(EvidenceKey key) { return KindOf(key).label; }

Text FindingLines(const Findings& findings, bool withEvidence) {
  Text lines;
  for (const Finding& finding : findings) {
    lines = ConcatText(lines, "[", SeverityLabel(finding.severity), "] ", finding.message, "\n");
    if (!withEvidence) continue;
    for (const Evidence& piece : finding.evidence) {
      if (!piece.value.empty()) lines += EvidenceLine(piece);
    }
  }
  return lines;
}

Text FindingLinesWithDecisiveEvidence(const Findings& findings, size_t piecesEach) {
  Text lines;
  for (const Finding& finding : findings) {
    lines = ConcatText(lines, "[", SeverityLabel(finding.severity), "] ", finding.message, "\n");
    if (finding.severity != Severity::Problem) continue;
    size_t shown = 0;
    for (const Evidence& piece : finding.evidence) {
      if (shown == piecesEach || piece.value.empty() || !KindOf(piece.key).decisive) continue;
      lines += EvidenceLine(piece);
      ++shown;
    }
  }
  return lines;
}

Text FindingsJson(const Bundle& bundle, const Findings& findings) {
  Text json = ConcatText("{\n  \"bundle\": {", JsonMember("root", bundle.root), ", ",
                         JsonMember("origin", WordsOf(bundle.origin).key), ", ",
                         JsonMember("generation", GenerationName(bundle.generation)), ", ", JsonMember("apache_dir", bundle.apacheDir),
                         ", ", JsonMember("mysql_dir", bundle.mySqlDir), ", ",
                         JsonMember("apache_service", bundle.apacheServiceName), ", ",
                         JsonMember("mysql_service", bundle.MySqlServiceName()), ", ",
                         JsonMember("admin_address", bundle.AdminAddress()), "},\n");
  json = ConcatText(json, "  ", JsonMember("worst", WordsOf(WorstOf(findings)).key), ",\n  \"findings\": [");
  for (size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    Text evidence;
    for (const Evidence& piece : finding.evidence) {
      evidence = ConcatText(evidence, evidence.empty() ? "" : ", ", JsonMember(KindOf(piece.key).name, piece.value));
    }
    json = ConcatText(json, i == 0 ? "\n" : ",\n", "    {", JsonMember("subject", WordsOf(finding.subject).key), ", ",
                      JsonMember("severity", WordsOf(finding.severity).key), ", ",
                      JsonMember("code", CodeName(finding.code)), ", ", JsonMember("message", finding.message),
                      ", \"evidence\": {", evidence, "}}");
  }
  return ConcatText(json, findings.empty() ? "" : "\n  ", "]\n}\n");
}
