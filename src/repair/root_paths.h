// The bundle's old and new root as the relocation matches and writes them
// inside configuration values: where a value holds the old root (a whole
// path component at its end, any letter case, '/' or '\' or a doubled "\\"
// between the names), and the new root written in the same style.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/text.h"

// A drive path "X:\name\name": its drive ("X:") and names, without
// separators.
struct DrivePath {
  Text drive;
  std::vector<Text> names;
};

// Nothing for anything but a drive letter, ':' and a separator, followed
// by names (none for a drive root); "." and ".." are refused.
std::optional<DrivePath> ParseDrivePath(std::string_view path);

// Where a text holds the old root: it begins where a path may begin (the
// text's start, or after one of ; | = , ( " ' or a blank), and the root's
// last name ends at a separator, the text's end or one of ; | , ) " ' or a
// blank.
struct RootPlace {
  size_t begin = 0;
  size_t end = 0;           // past the root's last name
  std::string_view style;   // the separators between the drive and the first name, as written ("/", "\", "\\")
};

// Each place of `root` in `text`, left to right, matched character by
// character: the drive letter and ASCII letters in any case, double-byte
// characters exactly.
std::vector<RootPlace> RootPlaces(std::string_view text, const DrivePath& root);

// The bytes that replace the old root at `place` in `text`: `to` written
// with the place's style between its drive and names. Where the server
// reads escapes in the value (`escapes`), with single backslashes a
// separator that the server would read as part of an escape
// is written doubled ("\\"): the byte after it one of `escapedBy` (the
// quote around an Apache argument, mysqld's escape letters), or the byte
// before it the trail byte 0x5C of a double-byte character, which a server
// reading byte by byte takes for a backslash. For the latter the
// separator that follows the root in the text is taken in too. A drive
// root followed by no separator gets one.
struct RootRewrite {
  size_t begin = 0;
  size_t end = 0;
  Text with;
  bool backslashesDoubled = false;
};
RootRewrite RewriteAt(std::string_view text, const RootPlace& place, const DrivePath& to, bool escapes,
                      std::string_view escapedBy);

// `text` with every place of `from` replaced by `to` written in the place's
// own style, as it reads (no separator doubled): what the server should
// read after the relocation.
Text RelocatedReading(std::string_view text, const DrivePath& from, const DrivePath& to);
