#include "platform/win32/console_output.h"

#include <windows.h>

#include <vector>

namespace win32 {

namespace {

// ANSI text re-encoded in another code page.
Text ToCodePage(std::string_view ansi, UINT codePage) {
  const int ansiLength = static_cast<int>(ansi.size());
  int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiLength, nullptr, 0);
  if (wideLength <= 0) return Text(ansi);
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiLength, wide.data(), wideLength);
  int length = WideCharToMultiByte(codePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return Text(ansi);
  Text converted(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), wideLength, converted.data(), length, nullptr, nullptr);
  return converted;
}

}  // namespace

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
    converted = ToCodePage(bytes, consolePage);
    bytes = converted;
  }
  DWORD written = 0;
  WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  pending_.erase(0, length);
}

}  // namespace win32
