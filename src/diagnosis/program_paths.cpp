#include "diagnosis/program_paths.h"

namespace {

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Upper-cased, '/' as '\', separators not repeated and none at the end.
Text Normalised(const Text& path) {
  Text folded = ToUpper(path);
  Text result;
  bool afterSeparator = false;
  for (size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(folded[i]) && i + 1 < folded.size()) {
      result += folded.substr(i, 2);
      ++i;
      afterSeparator = false;
      continue;
    }
    const bool separator = folded[i] == '\\' || folded[i] == '/';
    if (separator && afterSeparator && result.size() > 1) continue;  // a leading "\\" stays
    result += separator ? '\\' : folded[i];
    afterSeparator = separator;
  }
  if (afterSeparator && result.size() > 3) result.pop_back();
  return result;
}

}  // namespace

Text ProgramOfCommandLine(const Text& commandLine) {
  size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  if (start < commandLine.size() && commandLine[start] == '"') {
    const size_t close = commandLine.find('"', start + 1);
    return commandLine.substr(start + 1, close == Text::npos ? Text::npos : close - start - 1);
  }
  const Text rest = commandLine.substr(start);
  const Text upper = ToUpper(rest);
  for (int32_t at = FindText(upper, ".EXE"); at != -1; at = FindText(upper, ".EXE", at + 1)) {
    const size_t end = static_cast<size_t>(at - 1) + 4;
    if (end == rest.size() || IsBlank(rest[end])) return rest.substr(0, end);
  }
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) end += (IsLeadByte(rest[end]) && end + 1 < rest.size()) ? 2 : 1;
  return rest.substr(0, end);
}

bool HasUnquotedBlank(const Text& commandLine) {
  size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  if (start < commandLine.size() && commandLine[start] == '"') return false;
  const Text program = ProgramOfCommandLine(commandLine);
  for (size_t i = 0; i < program.size(); ++i) {
    if (IsLeadByte(program[i])) {
      ++i;
    } else if (IsBlank(program[i])) {
      return true;
    }
  }
  return false;
}

bool SameWindowsPath(const Text& a, const Text& b) { return Normalised(a) == Normalised(b); }

bool IsPathInside(const Text& path, const Text& folder) {
  const Text inner = Normalised(path);
  const Text outer = Normalised(folder);
  if (outer.empty()) return false;
  if (inner == outer) return true;
  const Text prefix = outer.back() == '\\' ? outer : outer + '\\';
  return inner.compare(0, prefix.size(), prefix) == 0;
}
