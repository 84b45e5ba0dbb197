// Text between the code pages of the system and of the console.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "support/text.h"

namespace win32 {

// The text re-encoded from one code page into another; unchanged when it
// cannot be converted.
Text Recode(std::string_view text, UINT from, UINT to);

// Text of the code page `from` as UTF-16; empty when it cannot be converted.
std::wstring ToWide(std::string_view text, UINT from);

// UTF-16 text in the code page `to`; characters it lacks become its default
// character. Empty when it cannot be converted.
Text FromWide(std::wstring_view text, UINT to);

}  // namespace win32
