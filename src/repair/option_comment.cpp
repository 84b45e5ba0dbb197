#include "repair/option_comment.h"

#include <string>

#include "repair/file_lines.h"
#include "repair/mysql_lines.h"

FileEdit CommentOutMySqlOption(std::string_view content, int line, std::string_view option) {
  if (HoldsNul(content)) return Refusal(EditRefusalKind::NotText);
  const std::optional<PhysicalLine> asked = LineNumbered(PhysicalLines(content), line);
  if (!asked) return Refusal(EditRefusalKind::LineNotFound, std::to_string(line));
  const std::string_view text = asked->Text(content);
  const MySqlLineParts parts = MySqlLinePartsOf(text);
  const std::string_view name = text.substr(parts.nameBegin, parts.nameEnd - parts.nameBegin);
  const Text wanted = OptionNameKey(option);
  if (parts.kind != MySqlLineParts::Kind::Option || wanted.empty() || OptionNameKey(name) != wanted) {
    return Refusal(EditRefusalKind::NotTheLine, Text(option), {{line, Text(text)}});
  }
  const size_t at = asked->begin + parts.nameBegin;  // the first byte after the leading blanks
  return EditOf(content, {Splice{at, at, "#"}});
}
