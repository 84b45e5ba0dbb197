#include "platform/win32/console_input.h"

#include <windows.h>

#include "platform/win32/code_pages.h"

namespace win32 {

StandardInput::StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) {
  DWORD mode = 0;
  isConsole_ = GetConsoleMode(handle_, &mode) != FALSE;
}

std::optional<Text> StandardInput::ReadLine() {
  Text line;
  char byte = 0;
  DWORD read = 0;
  bool any = false;
  while (ReadFile(handle_, &byte, 1, &read, nullptr) && read == 1) {
    any = true;
    if (byte == '\n') break;
    if (byte != '\r') line += byte;
  }
  if (!any) return std::nullopt;
  const UINT consolePage = isConsole_ ? GetConsoleCP() : 0;
  if (consolePage != 0 && consolePage != GetACP()) line = Recode(line, consolePage, CP_ACP);
  return line;
}

}  // namespace win32
