#include "repair/file_lines.h"

#include <algorithm>

#include "servers/config_lines.h"

FileEdit Refusal(EditRefusalKind kind, Text detail, std::vector<NumberedLine> lines) {
  FileEdit edit;
  edit.outcome = EditOutcome::Refused;
  edit.refusal = EditRefusal{kind, std::move(detail), std::move(lines)};
  return edit;
}

std::vector<PhysicalLine> PhysicalLines(std::string_view content) {
  std::vector<PhysicalLine> lines;
  ConfigLines reader(content);
  while (const std::optional<ConfigLine> line = reader.Next()) {
    const size_t begin = static_cast<size_t>(line->text.data() - content.data());
    lines.push_back(PhysicalLine{line->number, begin, begin + line->text.size()});
  }
  return lines;
}

std::optional<PhysicalLine> LineNumbered(const std::vector<PhysicalLine>& lines, int number) {
  if (number < 1 || static_cast<size_t>(number) > lines.size()) return std::nullopt;
  return lines[static_cast<size_t>(number) - 1];
}

Text Spliced(std::string_view text, size_t offset, const std::vector<Splice>& splices) {
  Text result;
  size_t at = 0;  // in `text`
  for (const Splice& splice : splices) {
    if (splice.begin < offset || splice.end > offset + text.size()) continue;
    result.append(text.substr(at, splice.begin - offset - at));
    result.append(splice.with);
    at = splice.end - offset;
  }
  result.append(text.substr(at));
  return result;
}

FileEdit EditOf(std::string_view content, std::vector<Splice> splices) {
  // Stable: an insertion stays before a replacement that begins at the same byte.
  std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
  FileEdit edit;
  edit.outcome = EditOutcome::Changed;
  size_t copied = 0;
  auto next = splices.begin();
  for (const PhysicalLine& line : PhysicalLines(content)) {
    const auto first = next;
    while (next != splices.end() && next->begin <= line.end) ++next;
    if (first == next) continue;
    const std::vector<Splice> own(first, next);
    ChangedLine change{line.number, Text(line.Text(content)), Spliced(line.Text(content), line.begin, own)};
    for (const Splice& splice : own) {
      change.quotesAdded = change.quotesAdded || splice.quotesAdded;
      change.backslashesDoubled = change.backslashesDoubled || splice.backslashesDoubled;
    }
    if (change.after == change.before) continue;
    edit.content.append(content.substr(copied, line.begin - copied));
    edit.content.append(change.after);
    copied = line.end;
    edit.changes.push_back(std::move(change));
  }
  if (edit.changes.empty()) return NoChange();
  edit.content.append(content.substr(copied));
  return edit;
}
