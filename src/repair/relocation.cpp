#include "repair/relocation.h"

#include <algorithm>
#include <optional>

#include "repair/apache_lines.h"
#include "repair/file_lines.h"
#include "repair/mysql_lines.h"
#include "repair/root_paths.h"
#include "servers/apache_syntax.h"

namespace {

struct Roots {
  DrivePath from;
  DrivePath to;
};

// What no name of a Windows path holds (and ':' past the drive).
bool IsForbiddenInName(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::string_view("\"*?<>|:").find(c) != std::string_view::npos;
}

bool NameIsWritable(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
    if (CharWidth(name, i) == 1 && IsForbiddenInName(name[i])) return false;
  }
  return true;
}

// The roots, or the refusal of them.
struct RootsOrRefusal {
  std::optional<Roots> roots;
  FileEdit refusal;
};

RootsOrRefusal ParseRoots(std::string_view content, std::string_view oldRoot, std::string_view newRoot,
                          std::string_view forbidden) {
  if (HoldsNul(content)) return {std::nullopt, Refusal(EditRefusalKind::NotText)};
  const std::optional<DrivePath> from = ParseDrivePath(oldRoot);
  if (!from) return {std::nullopt, Refusal(EditRefusalKind::RootNotADrivePath, Text(oldRoot))};
  const std::optional<DrivePath> to = ParseDrivePath(newRoot);
  if (!to) return {std::nullopt, Refusal(EditRefusalKind::RootNotADrivePath, Text(newRoot))};
  if (from->names.empty()) return {std::nullopt, Refusal(EditRefusalKind::OldRootIsDriveRoot, Text(oldRoot))};
  for (const Text& name : to->names) {
    if (!NameIsWritable(name) || (!forbidden.empty() && FindText(name, forbidden) != Text::npos)) {
      return {std::nullopt, Refusal(EditRefusalKind::NewRootNotWritable, Text(newRoot))};
    }
  }
  return {Roots{*from, *to}, FileEdit()};
}

bool HoldsBlank(const DrivePath& root) {
  for (const Text& name : root.names) {
    if (name.find_first_of(kWhiteSpace) != Text::npos) return true;
  }
  return false;
}

// Splices of a line, the way each attempt writes it.
using Attempt = std::vector<Splice>;

// A value of a line: where its bytes are, and the old root's places in it.
struct ValueRewrite {
  size_t begin = 0;  // of the value's content, inside its quotes
  size_t end = 0;
  bool quoted = false;
  std::vector<RootRewrite> rewrites;  // offsets in the line's text
};

// The rewrites of the old root in text[begin, end), offsets in `text`.
std::vector<RootRewrite> RewritesIn(std::string_view text, size_t begin, size_t end, const Roots& roots, bool escapes,
                                    std::string_view escapedBy) {
  const std::string_view content = text.substr(begin, end - begin);
  std::vector<RootRewrite> rewrites;
  for (const RootPlace& place : RootPlaces(content, roots.from)) {
    RootRewrite rewrite = RewriteAt(content, place, roots.to, escapes, escapedBy);
    rewrite.begin += begin;
    rewrite.end += begin;
    rewrites.push_back(std::move(rewrite));
  }
  return rewrites;
}

// The splices of the values, in the line's offsets; with `quote`, each
// unquoted value gains double quotes.
Attempt SplicesOf(const std::vector<ValueRewrite>& values, bool quote) {
  Attempt splices;
  for (const ValueRewrite& value : values) {
    const bool addQuotes = quote && !value.quoted;
    if (addQuotes) splices.push_back(Splice{value.begin, value.begin, "\"", true, false});
    for (const RootRewrite& rewrite : value.rewrites) {
      splices.push_back(Splice{rewrite.begin, rewrite.end, rewrite.with, false, rewrite.backslashesDoubled});
    }
    if (addQuotes) splices.push_back(Splice{value.end, value.end, "\"", true, false});
  }
  return splices;
}

bool AnyUnquoted(const std::vector<ValueRewrite>& values) {
  return std::any_of(values.begin(), values.end(), [](const ValueRewrite& value) { return !value.quoted; });
}

// --- Apache ----------------------------------------------------------------

class ApacheRelocation {
 public:
  ApacheRelocation(std::string_view content, const Roots& roots)
      : content_(content), roots_(roots), physical_(PhysicalLines(content)) {}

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
    std::vector<ValueRewrite> values;
    const std::vector<ApacheWordSpan> words = ApacheWordSpans(text);
    for (size_t k = 1; k < words.size(); ++k) {
      const ApacheWordSpan& word = words[k];
      const Text escapedBy = word.quote ? Text{'\\', word.quote} : Text("\\");
      std::vector<RootRewrite> rewrites = RewritesIn(text, word.contentBegin, word.contentEnd, roots_, true, escapedBy);
      if (!rewrites.empty()) values.push_back(ValueRewrite{word.contentBegin, word.contentEnd, word.quote != 0, std::move(rewrites)});
    }
    if (values.empty()) return;
    if (const std::optional<std::vector<Splice>> accepted = Accepted(line, values)) {
      splices_.insert(splices_.end(), accepted->begin(), accepted->end());
    } else {
      refused_.push_back(NumberedLine{line.number, line.text});
    }
  }

  // The file's splices for the line: as the values are written, else with
  // quotes; nothing when neither reads as it should.
  std::optional<std::vector<Splice>> Accepted(const ApacheLogicalLine& line, const std::vector<ValueRewrite>& values) const {
    const std::string_view before = ApacheWordsText(line.text);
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
      const Attempt attempt = SplicesOf(values, quote);
      const Text after = Spliced(line.text, 0, attempt);
      const std::string_view afterWords = ApacheWordsText(after);
      if (ApacheWords(afterWords) != intended || HttpdWords(afterWords) != intended) continue;
      if (std::optional<std::vector<Splice>> inFile = InFile(line, attempt)) return inFile;
    }
    return std::nullopt;
  }

  // The splices at their places in the file; nothing when one would cross
  // from one physical line to the next or change whether a line continues.
  // An insertion after a blank (a quote opening a value) goes before the
  // next byte, any other after the byte before it.
  std::optional<std::vector<Splice>> InFile(const ApacheLogicalLine& line, const Attempt& attempt) const {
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
    for (const PhysicalLine& physical : physical_) {
      if (physical.number < line.number) continue;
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
  std::vector<Splice> splices_;
  std::vector<NumberedLine> refused_;
};

// --- MySQL -----------------------------------------------------------------

// The line's splices: as the value is written, else with quotes; nothing
// when neither reads as it should.
std::optional<std::vector<Splice>> AcceptedMySqlLine(std::string_view text, const MySqlLineParts& parts,
                                                     const std::vector<ValueRewrite>& values, const Roots& roots) {
  const std::optional<Text> read = MySqlValueAsRead(text, MySqlValueReader::ToolReader);
  if (!read || MySqlValueAsRead(text, MySqlValueReader::Mysqld) != read) return std::nullopt;
  const Text intended = RelocatedReading(*read, roots.from, roots.to);
  const bool mayQuote = parts.kind == MySqlLineParts::Kind::Option;  // an include's path is taken as written
  for (const bool quote : {false, true}) {
    if (quote && (!mayQuote || !AnyUnquoted(values))) break;
    const Attempt attempt = SplicesOf(values, quote);
    const Text after = Spliced(text, 0, attempt);
    if (MySqlValueAsRead(after, MySqlValueReader::ToolReader) == intended &&
        MySqlValueAsRead(after, MySqlValueReader::Mysqld) == intended) {
      return attempt;
    }
  }
  return std::nullopt;
}

}  // namespace

FileEdit RelocateApacheConfig(std::string_view content, std::string_view oldRoot, std::string_view newRoot) {
  const RootsOrRefusal parsed = ParseRoots(content, oldRoot, newRoot, "${");
  if (!parsed.roots) return parsed.refusal;
  return ApacheRelocation(content, *parsed.roots).Run();
}

FileEdit RelocateMySqlOptions(std::string_view content, std::string_view oldRoot, std::string_view newRoot) {
  const RootsOrRefusal parsed = ParseRoots(content, oldRoot, newRoot, std::string_view());
  if (!parsed.roots) return parsed.refusal;
  const Roots& roots = *parsed.roots;
  std::vector<Splice> splices;
  std::vector<NumberedLine> refused;
  for (const PhysicalLine& line : PhysicalLines(content)) {
    const std::string_view text = line.Text(content);
    const MySqlLineParts parts = MySqlLinePartsOf(text);
    if (!parts.hasValue) continue;
    const bool option = parts.kind == MySqlLineParts::Kind::Option;
    const std::string_view written = text.substr(parts.valueBegin, parts.valueEnd - parts.valueBegin);
    const bool quoted = option && written.size() >= 2 && (written[0] == '"' || written[0] == '\'') &&
                        written.back() == written[0];
    const size_t begin = parts.valueBegin + (quoted ? 1 : 0);
    const size_t end = parts.valueEnd - (quoted ? 1 : 0);
    std::vector<RootRewrite> rewrites = RewritesIn(text, begin, end, roots, option, kMysqldEscapeLetters);
    if (rewrites.empty()) continue;
    const std::vector<ValueRewrite> values{ValueRewrite{begin, end, quoted, std::move(rewrites)}};
    if (const std::optional<std::vector<Splice>> accepted = AcceptedMySqlLine(text, parts, values, roots)) {
      for (Splice splice : *accepted) {
        splice.begin += line.begin;
        splice.end += line.begin;
        splices.push_back(std::move(splice));
      }
    } else {
      refused.push_back(NumberedLine{line.number, Text(text)});
    }
  }
  if (!refused.empty()) return Refusal(EditRefusalKind::LinesNotRewritable, Text(), std::move(refused));
  return EditOf(content, std::move(splices));
}
