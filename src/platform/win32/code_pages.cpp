#include "platform/win32/code_pages.h"

namespace win32 {

std::wstring ToWide(std::string_view text, UINT from) {
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(from, 0, text.data(), length, wide.data(), wideLength);
  return wide;
}

Text FromWide(std::wstring_view text, UINT to) {
  const int length = static_cast<int>(text.size());
  const int convertedLength = WideCharToMultiByte(to, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (convertedLength <= 0) return Text();
  Text converted(static_cast<size_t>(convertedLength), '\0');
  WideCharToMultiByte(to, 0, text.data(), length, converted.data(), convertedLength, nullptr, nullptr);
  return converted;
}

Text Recode(std::string_view text, UINT from, UINT to) {
  const std::wstring wide = ToWide(text, from);
  Text converted = wide.empty() ? Text() : FromWide(wide, to);
  return converted.empty() ? Text(text) : converted;
}

}  // namespace win32
