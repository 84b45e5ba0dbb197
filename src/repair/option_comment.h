// Commenting out the option line of MySQL's unknown option, which its
// error log names ("unknown variable 'x=1'", "unknown option '--x'").
#pragma once

#include <string_view>

#include "repair/file_edit.h"

// Line `line` of a MySQL option file with a '#' put before its text, after
// its leading blanks ("  key_buffer = 16M" becomes "  #key_buffer = 16M"),
// the rest of the line kept. `option` is the name as the error log gives
// it (a leading "--" and a "=value" are left out); it is compared with the
// line's option the way mysqld names options: '-' and '_' alike, a
// "loose-" prefix left out, and, as the reader does, in any letter case.
// Refused for a line that is no option line or holds another option
// (NotTheLine).
FileEdit CommentOutMySqlOption(std::string_view content, int line, std::string_view option);
