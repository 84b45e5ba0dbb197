// Re-encoding a MySQL option file saved as UTF-8 with a byte order mark,
// which mysqld 5.x reads as an option before any group.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "repair/file_edit.h"

// A line's text in the ANSI code page, from its UTF-8 bytes; nothing when a
// character has no form there. It must keep every character: no '?' or
// look-alike for one it lacks. ASCII bytes must come back unchanged.
using AnsiFromUtf8Line = std::function<std::optional<Text>(std::string_view utf8)>;

// The file without its UTF-8 byte order mark. When the rest is valid UTF-8
// holding non-ASCII text, each line holding some is converted to the ANSI
// code page with `convert`; when a line cannot be (a character the code
// page lacks), nothing changes and the refusal names those lines
// (NotConvertible). Text that is no valid UTF-8 (already ANSI) keeps its
// bytes: only the mark goes. Line ends and every ASCII byte stay. The first
// line is always among the changed lines, with byteOrderMarkRemoved and
// the mark's bytes in `before`. A file without the mark is left as it is:
// without it the bytes may as well be ANSI text that happens to be valid
// UTF-8.
FileEdit ReencodeMySqlOptionFile(std::string_view content, const AnsiFromUtf8Line& convert);

// Whether the bytes are valid UTF-8: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);
