#include "platform/win32/console_input.h"

#include <windows.h>

#include <string>

#include "platform/win32/code_pages.h"

namespace win32 {

namespace {

constexpr wchar_t kEndOfInput = 0x1A;  // Ctrl+Z, Enter at the start of a line

// A line typed on the console, read as characters: a console hands out a
// multi-byte character only whole, so reading its bytes one at a time
// loses the rest of a character (UTF-8 after "chcp 65001", GBK's two bytes).
std::optional<Text> ReadConsoleLine(HANDLE console) {
  std::wstring line;
  wchar_t character = 0;
  DWORD read = 0;
  bool any = false;
  while (ReadConsoleW(console, &character, 1, &read, nullptr) && read == 1) {
    if (!any && character == kEndOfInput) return std::nullopt;
    any = true;
    if (character == L'\n') break;
    if (character != L'\r') line += character;
  }
  if (!any) return std::nullopt;
  return FromUtf16(line, CP_ACP);
}

// A line of a file or a pipe, its bytes as they are.
std::optional<Text> ReadByteLine(HANDLE input) {
  Text line;
  char byte = 0;
  DWORD read = 0;
  bool any = false;
  while (ReadFile(input, &byte, 1, &read, nullptr) && read == 1) {
    any = true;
    if (byte == '\n') break;
    if (byte != '\r') line += byte;
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace

StandardInput::StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) {
  DWORD mode = 0;
  isConsole_ = GetConsoleMode(handle_, &mode) != FALSE;
}

std::optional<Text> StandardInput::ReadLine() { return isConsole_ ? ReadConsoleLine(handle_) : ReadByteLine(handle_); }

bool StandardInput::Echoes() const { return isConsole_; }

}  // namespace win32
