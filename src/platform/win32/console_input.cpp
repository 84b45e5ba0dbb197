#include "platform/win32/console_input.h"

#include <windows.h>

#include <string>

#include "platform/win32/code_pages.h"

namespace win32 {

namespace {

constexpr wchar_t kEndOfInput = 0x1A;  // Ctrl+Z, Enter at the start of a line

// The units up to the next line end, without it and without carriage
// returns; `readOne` reads one unit and is false at the end of the input.
// Nothing when there was nothing more to read.
template <class Unit, class ReadOne>
std::optional<std::basic_string<Unit>> ReadLineOf(ReadOne readOne) {
  std::basic_string<Unit> line;
  Unit unit{};
  bool any = false;
  while (readOne(unit)) {
    any = true;
    if (unit == Unit('\n')) break;
    if (unit != Unit('\r')) line += unit;
  }
  if (!any) return std::nullopt;
  return line;
}

// A line typed on the console, read as characters: a console hands out a
// multi-byte character only whole, so reading its bytes one at a time
// loses the rest of a character (UTF-8 after "chcp 65001", GBK's two bytes).
std::optional<Text> ReadConsoleLine(HANDLE console) {
  const std::optional<std::wstring> line = ReadLineOf<wchar_t>([console](wchar_t& character) {
    DWORD read = 0;
    return ReadConsoleW(console, &character, 1, &read, nullptr) && read == 1;
  });
  if (!line || (!line->empty() && line->front() == kEndOfInput)) return std::nullopt;
  return FromWide(*line, CP_ACP);
}

// A line of a file or a pipe, its bytes as they are.
std::optional<Text> ReadByteLine(HANDLE input) {
  return ReadLineOf<char>([input](char& byte) {
    DWORD read = 0;
    return ReadFile(input, &byte, 1, &read, nullptr) && read == 1;
  });
}

}  // namespace

StandardInput::StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) {
  DWORD mode = 0;
  isConsole_ = GetConsoleMode(handle_, &mode) != FALSE;
}

std::optional<Text> StandardInput::ReadLine() { return isConsole_ ? ReadConsoleLine(handle_) : ReadByteLine(handle_); }

bool StandardInput::Echoes() const { return isConsole_; }

}  // namespace win32
