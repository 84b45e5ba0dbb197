// What the diagnosis finds: one finding per thing looked at, with how bad
// it is, a short sentence for the user and the evidence behind it.
#pragma once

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

// The worst severity among the findings; Ok for none.
Severity WorstOf(const Findings& findings);
