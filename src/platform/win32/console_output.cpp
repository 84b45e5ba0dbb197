#include "platform/win32/console_output.h"

#include <windows.h>

#include "platform/win32/code_pages.h"

#include <vector>

namespace win32 {

StandardOutput::StandardOutput(Stream stream)
    : handle_(GetStdHandle(stream == kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)) {
  DWORD mode = 0;
  isConsole_ = GetConsoleMode(handle_, &mode) != FALSE;
}

StandardOutput::~StandardOutput() { Flush(); }

void StandardOutput::Write(std::string_view ansi) {
  pending_.append(ansi);
  size_t lineEnd = pending_.rfind('\n');
  if (lineEnd != Text::npos) WriteOut(lineEnd + 1);
}

void StandardOutput::Flush() { WriteOut(pending_.size()); }

void StandardOutput::WriteOut(size_t length) {
  if (length == 0) return;
  std::string_view bytes(pending_.data(), length);
  UINT consolePage = isConsole_ ? GetConsoleOutputCP() : 0;
  Text converted;
  if (consolePage != 0 && consolePage != GetACP()) {
    converted = Recode(bytes, CP_ACP, consolePage);
    bytes = converted;
  }
  DWORD written = 0;
  WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  pending_.erase(0, length);
}

}  // namespace win32
