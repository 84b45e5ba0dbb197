#include "servers/server_files.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsAbsoluteWindowsPath(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive && path.size() >= 3 && IsSeparator(path[2]);
}

Text ResolveWindowsPath(std::string_view folder, std::string_view path) {
  if (IsAbsoluteWindowsPath(path) || folder.empty()) return WithSeparators(path, '\\');
  if (path.empty()) return WithSeparators(folder, '\\');
  const bool endsWithSeparator = LastPathPart(folder).empty();
  return WithSeparators(ConcatText(folder, endsWithSeparator ? "" : "\\", path), '\\');
}

std::optional<uint16_t> PortNumber(std::string_view text, PortText form) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5 || (form == PortText::Whole && digits != text.size())) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  if (value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}
