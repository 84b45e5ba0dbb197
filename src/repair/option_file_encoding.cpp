#include "repair/option_file_encoding.h"

#include <algorithm>
#include <cstdint>

#include "repair/file_lines.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool HoldsNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;  // the smallest code point of that length
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

FileEdit ReencodeMySqlOptionFile(std::string_view content, const AnsiFromUtf8Line& convert) {
  if (HoldsNul(content)) return Refusal(EditRefusalKind::NotText);
  if (!StartsWith(content, kUtf8Bom)) return NoChange();
  const std::string_view rest = content.substr(kUtf8Bom.size());
  const bool utf8Text = HoldsNonAscii(rest) && IsValidUtf8(rest);
  FileEdit edit;
  edit.outcome = EditOutcome::Changed;
  std::vector<NumberedLine> unconvertible;
  size_t copied = kUtf8Bom.size();
  for (const PhysicalLine& line : PhysicalLines(content)) {
    const std::string_view text = line.Text(content);
    Text after(text);
    if (utf8Text && HoldsNonAscii(text)) {
      std::optional<Text> converted = convert(text);
      if (!converted) {
        unconvertible.push_back(NumberedLine{line.number, Text(text)});
        continue;
      }
      after = std::move(*converted);
    }
    const bool first = line.number == 1;
    if (first || after != text) {
      edit.changes.push_back(ChangedLine{line.number, first ? ConcatText(kUtf8Bom, text) : Text(text), after, false, false, first});
    }
    edit.content.append(content.substr(copied, line.begin - copied));
    edit.content.append(after);
    copied = line.end;
  }
  if (!unconvertible.empty()) return Refusal(EditRefusalKind::NotConvertible, Text(), std::move(unconvertible));
  edit.content.append(content.substr(copied));
  if (edit.changes.empty()) edit.changes.push_back(ChangedLine{1, Text(kUtf8Bom), Text(), false, false, true});
  return edit;
}
