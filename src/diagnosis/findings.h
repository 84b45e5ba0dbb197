// What the diagnosis finds: one finding per thing looked at, with how bad
// it is, a short sentence for the user and the evidence behind it.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/text.h"

enum class Severity { Ok, Warning, Problem };

enum class Subject { Rights, Bundle, Apache, MySql, ApachePorts, MySqlPort };

// One piece of evidence: a key that stays the same for scripts (see
// report.h for its label) and the value found.
struct Evidence {
  const char* key;
  Text value;
  friend bool operator==(const Evidence& a, const Evidence& b) = default;
};

struct Finding {
  Subject subject;
  Severity severity;
  const char* code;  // stable identifier, e.g. "service-foreign-program"
  Text message;      // a short Chinese sentence
  std::vector<Evidence> evidence;

  // The value of a piece of evidence; empty when there is none.
  Text EvidenceOf(const char* key) const;
};

using Findings = std::vector<Finding>;

// A piece of evidence as it is found: the value is copied into the finding.
struct EvidenceItem {
  const char* key;
  std::string_view value;
};

// Adds a finding. Out of line, so that each place that finds something
// stays small: the pieces are copied here, once.
void AddFinding(Findings& findings, Subject subject, Severity severity, const char* code, Text message,
                std::initializer_list<EvidenceItem> evidence = {});
void AddFinding(Findings& findings, Subject subject, Severity severity, const char* code, Text message,
                std::vector<Evidence> evidence);

// The worst severity among the findings; Ok for none.
Severity WorstOf(const Findings& findings);
