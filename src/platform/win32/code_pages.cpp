#include "platform/win32/code_pages.h"

#include <vector>

namespace win32 {

Text Recode(std::string_view text, UINT from, UINT to) {
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return Text(text);
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(from, 0, text.data(), length, wide.data(), wideLength);
  Text converted = FromUtf16(std::wstring_view(wide.data(), wide.size()), to);
  return converted.empty() ? Text(text) : converted;
}

Text FromUtf16(std::wstring_view text, UINT to) {
  const int length = static_cast<int>(text.size());
  const int convertedLength = WideCharToMultiByte(to, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (convertedLength <= 0) return Text();
  Text converted(static_cast<size_t>(convertedLength), '\0');
  WideCharToMultiByte(to, 0, text.data(), length, converted.data(), convertedLength, nullptr, nullptr);
  return converted;
}

}  // namespace win32
