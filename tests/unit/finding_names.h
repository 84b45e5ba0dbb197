// Findings and their evidence as the tests name them: by the stable names
// that scripts read (the tables of diagnosis/finding_kinds.cpp), and the
// fronts a finding's advice may be worded for.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "cli/console_wording.h"
#include "diagnosis/findings.h"
#include "window/front_wording.h"
#include "window/main_window.h"

// A piece of evidence a test expects, by its name.
struct NamedEvidence {
  const char* key;
  Text value;
};

inline EvidenceKey EvidenceKeyNamed(std::string_view name) {
  for (int i = 0; i <= static_cast<int>(EvidenceKey::NamedLine); ++i) {
    const auto key = static_cast<EvidenceKey>(i);
    if (KindOf(key).name == name) return key;
  }
  ADD_FAILURE() << "no evidence is named " << name;
  return EvidenceKey::Root;
}

// The last finding of that code; null when there is none.
inline const Finding* FindingNamed(const Findings& findings, std::string_view code) {
  const Finding* found = nullptr;
  for (const Finding& finding : findings) {
    if (CodeName(finding.code) == code) found = &finding;
  }
  return found;
}

inline bool Holds(const Findings& findings, std::string_view code) { return FindingNamed(findings, code) != nullptr; }

// The main window as a front, every way of it clickable, and the console.
inline FrontState WindowFront() { return FrontState(MainWindowWording()); }
