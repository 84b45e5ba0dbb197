#include <optional>

#include "repair/mysql_lines.h"
#include "repair/relocation.h"
#include "repair/relocation_parts.h"

namespace {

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
    const std::vector<Splice> attempt = SplicesOf(values, quote);
    const Text after = Spliced(text, 0, attempt);
    if (MySqlValueAsRead(after, MySqlValueReader::ToolReader) == intended &&
        MySqlValueAsRead(after, MySqlValueReader::Mysqld) == intended) {
      return attempt;
    }
  }
  return std::nullopt;
}

}  // namespace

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
