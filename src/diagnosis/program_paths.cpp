#include "diagnosis/program_paths.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
  for (size_t at = FindText(upper, ".EXE"); at != Text::npos; at = FindText(upper, ".EXE", at + 1)) {
    const size_t end = at + 4;
    if (end == rest.size() || IsBlank(rest[end])) return rest.substr(0, end);
  }
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) end += CharWidth(rest, end);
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
