#include "diagnosis/findings.h"

#include <algorithm>

Text Finding::EvidenceOf(const char* key) const {
  for (const Evidence& piece : evidence) {
    if (CompareText(piece.key, key) == 0) return piece.value;
  }
  return Text();
}

Severity WorstOf(const Findings& findings) {
  Severity worst = Severity::Ok;
  for (const Finding& finding : findings) worst = std::max(worst, finding.severity);
  return worst;
}
