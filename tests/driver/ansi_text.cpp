/*
 * Converts text between UTF-16, the system ANSI code page and UTF-8, always going through UTF-16,
 * each step being a sizing call then a filling call.
 */
#include "ansi_text.h"

#include <windows.h>

namespace uidriver {

namespace {

std::wstring ToWide(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  // A null buffer makes this call return only the needed length; zero-length input would fail it,
  // hence the early return.
  const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string FromWide(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  // Same two-pass sizing as ToWide.
  const int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::string WideToAnsi(const std::wstring& text) { return FromWide(text, CP_ACP); }

// Windows has no direct ANSI-to-UTF-8 call, so the text is widened first.
std::string AnsiToUtf8(const std::string& text) { return FromWide(ToWide(text, CP_ACP), CP_UTF8); }

std::string Utf8ToAnsi(const std::string& text) { return FromWide(ToWide(text, CP_UTF8), CP_ACP); }

}  // namespace uidriver
