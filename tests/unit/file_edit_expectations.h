// What a case of a repair transform expects, compared whole: the file's
// new bytes and each changed line, no change, or the refusal's kind and
// the lines it names. Texts print with control characters escaped.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "repair/file_edit.h"

inline void PrintTo(const ChangedLine& change, std::ostream* out) {
  *out << "{" << change.line << ": \"" << EscapeControlCharacters(change.before) << "\" -> \""
       << EscapeControlCharacters(change.after) << "\"" << (change.quotesAdded ? " quotesAdded" : "")
       << (change.backslashesDoubled ? " backslashesDoubled" : "")
       << (change.byteOrderMarkRemoved ? " byteOrderMarkRemoved" : "") << "}";
}

inline const char* OutcomeName(EditOutcome outcome) {
  switch (outcome) {
    case EditOutcome::Changed: return "Changed";
    case EditOutcome::Unchanged: return "Unchanged";
    case EditOutcome::Refused: return "Refused";
  }
  return "?";
}

struct ExpectedEdit {
  EditOutcome outcome = EditOutcome::Unchanged;
  Text content;
  std::vector<ChangedLine> changes;
  EditRefusalKind refusal = EditRefusalKind::NotText;
  std::vector<int> refusedLines;
};

inline ExpectedEdit Changed(Text content, std::vector<ChangedLine> changes) {
  return ExpectedEdit{EditOutcome::Changed, std::move(content), std::move(changes), EditRefusalKind::NotText, {}};
}
inline ExpectedEdit Unchanged() { return ExpectedEdit{}; }
inline ExpectedEdit Refused(EditRefusalKind kind, std::vector<int> lines = {}) {
  return ExpectedEdit{EditOutcome::Refused, Text(), {}, kind, std::move(lines)};
}

inline void ExpectEdit(const FileEdit& edit, const ExpectedEdit& expected) {
  ASSERT_EQ(OutcomeName(edit.outcome), std::string(OutcomeName(expected.outcome)))
      << "refusal " << static_cast<int>(edit.refusal.kind) << " " << edit.refusal.detail;
  EXPECT_EQ(EscapeControlCharacters(edit.content), EscapeControlCharacters(expected.content));
  EXPECT_EQ(edit.content, expected.content);
  EXPECT_EQ(edit.changes, expected.changes);
  if (expected.outcome != EditOutcome::Refused) return;
  EXPECT_EQ(static_cast<int>(edit.refusal.kind), static_cast<int>(expected.refusal));
  std::vector<int> lines;
  for (const NumberedLine& line : edit.refusal.lines) lines.push_back(line.line);
  EXPECT_EQ(lines, expected.refusedLines);
}
