// What a repair's transform of a configuration file gives back. Each
// transform is pure: it takes a file's bytes (and the facts the diagnosis
// found) and returns the new bytes with the lines it changed, no change, or
// why it cannot do it. The callers read and write the files.
//
// Lines are numbered as the servers' readers number them (SourceLine of
// servers/server_files.h): from 1, lines ending in LF or CRLF, a UTF-8 byte
// order mark before the first line being no line of its own. Line texts
// are without their line ends. Every byte a transform does not name in its
// changed lines stays as it was: encoding, byte order mark, line ends (a
// file with mixed ones stays mixed), comments, blank lines, quotes, letter
// case and separators.
#pragma once

#include <string_view>
#include <vector>

#include "support/text.h"

// A line as a transform changed it.
struct ChangedLine {
  int line = 0;
  Text before;  // without its line end; with the byte order mark's three bytes when byteOrderMarkRemoved
  Text after;
  // A value was unquoted and gained double quotes, without which its
  // server would read it otherwise (a blank in an Apache argument, a '#' in
  // a MySQL value).
  bool quotesAdded = false;
  // A path written with single backslashes got a doubled one ("\\") where
  // its server would have read the single one as part of an escape: mysqld
  // reads "\t" in "D:\tools" as a tab, and both servers read a backslash
  // after a character whose second byte is 0x5C as an escaped one.
  bool backslashesDoubled = false;
  bool byteOrderMarkRemoved = false;
  friend bool operator==(const ChangedLine&, const ChangedLine&) = default;
};

// A line a refusal names: its number and its text (for Apache, the line
// as the reader reports it: joined with the lines it continues onto).
struct NumberedLine {
  int line = 0;
  Text text;
  friend bool operator==(const NumberedLine&, const NumberedLine&) = default;
};

enum class EditRefusalKind {
  NotText,             // the bytes hold a NUL byte (a file saved as UTF-16, or no text)
  LineNotFound,        // the file has no such line; detail: the number asked for
  NotTheLine,          // the line is not the one the transform changes (no `Listen`, another option); lines: it
  RootNotADrivePath,   // relocation: a root is not a drive path "X:\..." (or holds "." or ".."); detail: the root
  OldRootIsDriveRoot,  // relocation: "C:\" as the old root would move every path of the drive
  NewRootNotWritable,  // relocation: the new root holds what no path may ('"', '*', '?', '<', '>', '|', a control
                       // character) or, for Apache, "${" (read as a variable); detail: the root
  LinesNotRewritable,  // relocation: lines whose new value the server would not read as the new path (an escape a
                       // backslash would make, a blank in a piped log's command, a value cut by a line
                       // continuation); nothing was changed; lines: them
  PortNotValid,        // the port asked for is 0
  ValueNotUnderstood,  // the value is not one its server takes (a Listen address, innodb_data_file_path's
                       // syntax, a raw partition); lines: the line
  DataFileNotInValue,  // innodb_data_file_path names no such file; detail: the file; lines: the line
  DataFileAmbiguous,   // it names several files of that name; detail: the file; lines: the line
  SizeNotWritable,     // the data file is smaller than one megabyte, or larger than a value can say; detail: its size
  MaximumBelowSize,    // autoextend's "max:" is below the data file's size; detail: the value's max as written
  NotConvertible,      // re-encoding: lines holding a character the ANSI code page has no form for; lines: them
};

struct EditRefusal {
  EditRefusalKind kind = EditRefusalKind::NotText;
  Text detail;
  std::vector<NumberedLine> lines;
  friend bool operator==(const EditRefusal&, const EditRefusal&) = default;
};

enum class EditOutcome { Changed, Unchanged, Refused };

struct FileEdit {
  EditOutcome outcome = EditOutcome::Unchanged;
  Text content;                      // Changed: the whole file as it is to be written; else empty
  std::vector<ChangedLine> changes;  // Changed: each line changed, in file order
  EditRefusal refusal;               // Refused: why
};

inline FileEdit NoChange() { return FileEdit{}; }
FileEdit Refusal(EditRefusalKind kind, Text detail = Text(), std::vector<NumberedLine> lines = {});
