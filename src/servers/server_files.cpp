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
