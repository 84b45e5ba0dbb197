#include <optional>

#include "repair/apache_lines.h"
#include "repair/relocation.h"
#include "repair/relocation_parts.h"
#include "servers/apache_syntax.h"

namespace {

// The relocation of one file, line by line. Variables are followed in
// file order, with their values before and after the relocation, so that a
// line is checked as httpd reads it: expanded first, then split.
class ApacheRelocation {
 public:
  ApacheRelocation(std::string_view content, const Roots& roots, const std::vector<ApacheVariable>& defined)
      : content_(content), roots_(roots), physical_(PhysicalLines(content)) {
    for (const ApacheVariable& variable : defined) {
      before_.Set(variable.name, variable.value);
      after_.Set(variable.name, RelocatedReading(variable.value, roots.from, roots.to));
    }
  }

  FileEdit Run() {
    for (const ApacheLogicalLine& line : ApacheLogicalLines(content_)) Relocate(line);
    if (!refused_.empty()) return Refusal(EditRefusalKind::LinesNotRewritable, Text(), refused_);
    return EditOf(content_, splices_);
  }

 private:
  void Relocate(const ApacheLogicalLine& line) {
    const std::string_view text = line.text;
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed[0] == '#') return;
    // The arguments that hold the old root, or a variable that now holds
    // the new one.
    std::vector<ValueRewrite> values;
    const std::vector<ApacheWordSpan> words = ApacheWordSpans(text);
    for (size_t k = 1; k < words.size(); ++k) {
      const ApacheWordSpan& word = words[k];
      const Text escapedBy = word.quote ? Text{'\\', word.quote} : Text("\\");
      std::vector<RootRewrite> rewrites = RewritesIn(text, word.contentBegin, word.contentEnd, roots_, true, escapedBy);
      const bool movedVariable = UsesMovedVariable(text.substr(word.contentBegin, word.contentEnd - word.contentBegin));
      if (!rewrites.empty() || movedVariable) {
        values.push_back(ValueRewrite{word.contentBegin, word.contentEnd, word.quote != 0, std::move(rewrites)});
      }
    }
    Text after(text);
    if (!values.empty()) {
      if (const std::optional<std::vector<Splice>> accepted = Accepted(line, values, after)) {
        splices_.insert(splices_.end(), accepted->begin(), accepted->end());
      } else {
        refused_.push_back(NumberedLine{line.number, line.text});
        after = line.text;
      }
    }
    before_.Follow(ApacheWords(before_.Expanded(text)));
    after_.Follow(ApacheWords(after_.Expanded(after)));
  }

  bool UsesMovedVariable(std::string_view text) const {
    for (const Text& name : VariablesUsed(text)) {
      const Text* before = before_.Find(name);
      const Text* after = after_.Find(name);
      if (before && after && *before != *after) return true;
    }
    return false;
  }

  // The file's splices for the line: as the values are written, else with
  // quotes around the unquoted ones; nothing when neither reads as it
  // should, for httpd (byte by byte) and for the reader alike: the old
  // words with the new root in them. `after` is set to the line as written.
  std::optional<std::vector<Splice>> Accepted(const ApacheLogicalLine& line, const std::vector<ValueRewrite>& values,
                                              Text& after) const {
    const Text expanded = before_.Expanded(line.text);
    const std::string_view before = ApacheWordsText(expanded);
    const std::vector<Text> words = ApacheWords(before);
    if (HttpdWords(before) != words) return std::nullopt;  // the two read the line differently already
    std::vector<Text> intended = words;
    for (size_t k = 1; k < intended.size(); ++k) {
      intended[k] = RelocatedReading(words[k], roots_.from, roots_.to);
      const bool piped = intended[k] != words[k] && StartsWith(intended[k], "|");
      if (piped && HoldsBlank(roots_.to)) return std::nullopt;  // the command would split at the blank
    }
    for (const bool quote : {false, true}) {
      if (quote && !AnyUnquoted(values)) break;
      const std::vector<Splice> attempt = SplicesOf(values, quote);
      const Text written = Spliced(line.text, 0, attempt);
      const Text read = after_.Expanded(written);
      const std::string_view readWords = ApacheWordsText(read);
      if (ApacheWords(readWords) != intended || HttpdWords(readWords) != intended) continue;
      if (std::optional<std::vector<Splice>> inFile = InFile(line, attempt)) {
        after = written;
        return inFile;
      }
    }
    return std::nullopt;
  }

  // The splices at their places in the file; nothing when one would cross
  // from one physical line to the next or change whether a line continues.
  // An insertion after a blank (a quote opening a value) goes before the
  // next byte, any other after the byte before it.
  std::optional<std::vector<Splice>> InFile(const ApacheLogicalLine& line, const std::vector<Splice>& attempt) const {
    std::vector<Splice> inFile;
    for (Splice splice : attempt) {
      if (splice.begin < splice.end) {
        const size_t first = line.origin[splice.begin];
        const size_t last = line.origin[splice.end - 1];
        if (last - first != splice.end - 1 - splice.begin) return std::nullopt;
        splice.begin = first;
        splice.end = last + 1;
      } else {
        const bool opening = splice.begin == 0 || IsWhiteSpace(line.text[splice.begin - 1]);
        splice.begin = splice.end = opening ? line.origin[splice.begin] : line.origin[splice.begin - 1] + 1;
      }
      inFile.push_back(std::move(splice));
    }
    for (size_t i = static_cast<size_t>(line.number) - 1; i < physical_.size(); ++i) {
      const PhysicalLine& physical = physical_[i];
      if (physical.begin > line.origin.back()) break;
      const std::string_view old = physical.Text(content_);
      const Text changed = Spliced(old, physical.begin, inFile);
      if (ReaderContinuesLine(old) != ReaderContinuesLine(changed) || HttpdContinuesLine(old) != HttpdContinuesLine(changed)) {
        return std::nullopt;
      }
    }
    return inFile;
  }

  std::string_view content_;
  const Roots& roots_;
  std::vector<PhysicalLine> physical_;
  ApacheVariables before_;  // with the values before the relocation
  ApacheVariables after_;   // after it
  std::vector<Splice> splices_;
  std::vector<NumberedLine> refused_;
};

}  // namespace

std::vector<ApacheVariable> ApacheVariablesAfter(std::string_view content, const std::vector<ApacheVariable>& before) {
  ApacheVariables table;
  for (const ApacheVariable& variable : before) table.Set(variable.name, variable.value);
  for (const ApacheLogicalLine& line : ApacheLogicalLines(content)) {
    const std::string_view trimmed = Trimmed(line.text);
    if (!trimmed.empty() && trimmed[0] != '#') table.Follow(ApacheWords(table.Expanded(line.text)));
  }
  std::vector<ApacheVariable> variables;
  for (const auto& [name, value] : table.All()) variables.push_back(ApacheVariable{name, value});
  return variables;
}

FileEdit RelocateApacheConfig(std::string_view content, std::string_view oldRoot, std::string_view newRoot,
                              const std::vector<ApacheVariable>& defined) {
  const RootsOrRefusal parsed = ParseRoots(content, oldRoot, newRoot, "${");
  if (!parsed.roots) return parsed.refusal;
  return ApacheRelocation(content, *parsed.roots, defined).Run();
}
