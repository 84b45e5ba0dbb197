// A line of a MySQL option file taken apart with the places of its parts,
// as the reader (servers/mysql_options.h) takes it, and the value of an
// option as mysqld reads it and as the reader reads it, to check that both
// read an edited line alike.
#pragma once

#include <optional>
#include <string_view>

#include "support/text.h"

struct MySqlLineParts {
  enum class Kind {
    Other,    // blank, a comment, a group, a '!' line that includes nothing
    Option,   // "name", "name = value"
    Include,  // "!include path", "!includedir path"
  };
  Kind kind = Kind::Other;
  size_t nameBegin = 0;  // Option: the name as written, blanks left out
  size_t nameEnd = 0;
  bool hasValue = false;  // Option: "name=..."; Include: always
  // The value as written: after '=' (or the directive) and blanks, before
  // an end comment and blanks; quotes around it kept.
  size_t valueBegin = 0;
  size_t valueEnd = 0;
};

// `lineEnded`: a line end follows the line (mysqld counts it as the blank
// after "!include").
MySqlLineParts MySqlLinePartsOf(std::string_view line, bool lineEnded = true);

// The value of an option line (or the path of an include line) as read:
// nothing when the line has none.
//  - by mysqld (my_default.c), byte by byte: its end comment ('#' outside
//    quotes, where a backslash escapes a quote) cut, blanks trimmed, a pair
//    of quotes around it removed, the escapes \n \t \r \b \s \" \' \\ read
//    as one character, a backslash before anything else kept with it;
//  - by the reader, character by character (a trail byte 0x5C is no
//    backslash to it), with the escapes \b \t \n \r \s \\ only.
// An include's path is the rest of the line, blanks trimmed, for both.
enum class MySqlValueReader { Mysqld, ToolReader };
std::optional<Text> MySqlValueAsRead(std::string_view line, MySqlValueReader reader);

// The bytes after which mysqld reads a backslash as an escape.
inline constexpr std::string_view kMysqldEscapeLetters = "ntrbs\"'\\";

// An option name in one spelling, as mysqld matches names (and the reader
// in any letter case): a leading "--" and a "=value" left out, blanks
// trimmed, lower case, '_' as '-', without a "loose-" prefix.
Text OptionNameKey(std::string_view name);
