#include "servers/server_files.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// '/' as '\', outside double-byte characters.
Text Backslashed(std::string_view path) {
  Text result(path);
  for (size_t i = 0; i < result.size(); ++i) {
    if (IsLeadByte(result[i]) && i + 1 < result.size()) {
      ++i;
    } else if (result[i] == '/') {
      result[i] = '\\';
    }
  }
  return result;
}

bool EndsWithSeparator(std::string_view s) {
  bool last = false;
  for (size_t i = 0; i < s.size(); ++i) {
    last = !IsLeadByte(s[i]) && IsSeparator(s[i]);
    if (IsLeadByte(s[i]) && i + 1 < s.size()) ++i;
  }
  return last;
}

}  // namespace

bool IsAbsoluteWindowsPath(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive && path.size() >= 3 && IsSeparator(path[2]);
}

Text ResolveWindowsPath(std::string_view folder, std::string_view path) {
  if (IsAbsoluteWindowsPath(path) || folder.empty()) return Backslashed(path);
  if (path.empty()) return Backslashed(folder);
  return Backslashed(ConcatText(folder, EndsWithSeparator(folder) ? "" : "\\", path));
}
