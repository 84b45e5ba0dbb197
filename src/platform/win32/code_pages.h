// Text between the code pages of the system and of the console.
#pragma once

#include <windows.h>

#include <string_view>

#include "support/text.h"

namespace win32 {

// The text re-encoded from one code page into another; unchanged when it
// cannot be converted.
Text Recode(std::string_view text, UINT from, UINT to);

// UTF-16 text in the code page `to`; characters it lacks become its default
// character.
Text FromUtf16(std::wstring_view text, UINT to);

}  // namespace win32
