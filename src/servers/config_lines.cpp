#include "servers/config_lines.h"

#include <algorithm>

#include "support/text.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

ConfigLines::ConfigLines(std::string_view content) : content_(content) {
  byteOrderMark_ = StartsWith(content_, kUtf8Bom);
  if (byteOrderMark_) content_.remove_prefix(kUtf8Bom.size());
}

std::optional<ConfigLine> ConfigLines::Next() {
  if (pos_ >= content_.size()) return std::nullopt;
  const size_t end = content_.find('\n', pos_);  // '\n' is never a trail byte
  ConfigLine line;
  line.number = ++number_;
  line.ended = end != std::string_view::npos;
  line.text = content_.substr(pos_, line.ended ? end - pos_ : std::string_view::npos);
  if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
  pos_ = line.ended ? end + 1 : content_.size();
  return line;
}

std::optional<int> LineOfFirstNul(std::string_view content) {
  const size_t nul = content.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  return 1 + static_cast<int>(std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
}
