// What the readers of the servers' own files share: where a value was
// read, and Windows paths as the servers write them (with '/' or '\',
// absolute or relative to a folder of the server's).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/text.h"

// A line of a file that a value or an error was read from: the evidence
// shown to the user.
struct SourceLine {
  Text file;     // the full path of the file
  int line = 0;  // 1-based; 0 when not from a file
  Text text;     // the line as written, without its line end
  friend bool operator==(const SourceLine&, const SourceLine&) = default;
};

// Whether the path is absolute: a drive and a separator ("C:\", "C:/"), a
// network path ("\\host\share") or a path from the root of the current
// drive ("\x").
bool IsAbsoluteWindowsPath(std::string_view path);

// `path` when it is absolute, else `folder` and `path` joined with one
// separator; '/' becomes '\' throughout.
Text ResolveWindowsPath(std::string_view folder, std::string_view path);

// How much of a text a port number takes: all of it (a configuration's
// value), or the digits it begins with (a port inside a log line).
enum class PortText { Whole, Leading };

// The decimal port number 0 to 65535 written with 1 to 5 digits; nothing
// for anything else (a sign, a blank, a sixth digit).
std::optional<uint16_t> PortNumber(std::string_view text, PortText form = PortText::Whole);
