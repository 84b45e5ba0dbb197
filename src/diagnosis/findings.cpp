#include "diagnosis/findings.h"

#include <algorithm>

Text Finding::EvidenceOf(EvidenceKey key) const {
  for (const Evidence& piece : evidence) {
    if (piece.key == key) return piece.value;
  }
  return Text();
}

Severity WorstOf(const Findings& findings) {
  Severity worst = Severity::Ok;
  for (const Finding& finding : findings) worst = std::max(worst, finding.severity);
  return worst;
}

void AddFinding(Findings& findings, Subject subject, Severity severity, FindingCode code, Text message,
                std::initializer_list<EvidenceItem> evidence) {
  std::vector<Evidence> pieces;
  pieces.reserve(evidence.size());
  for (const EvidenceItem& item : evidence) pieces.push_back({item.key, Text(item.value)});
  AddFinding(findings, subject, severity, code, std::move(message), std::move(pieces));
}

void AddFinding(Findings& findings, Subject subject, Severity severity, FindingCode code, Text message,
                std::vector<Evidence> evidence) {
  findings.push_back({subject, severity, code, std::move(message), std::move(evidence)});
}
