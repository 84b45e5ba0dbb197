// MySQL's option files as mysqld reads them on Windows: which files, in
// which order, the options of the server's groups with the line each was
// read from, what would stop mysqld (or mislead it) as problems, what the
// reader left out, and where the server then keeps its data and its error
// log. No sentences: the diagnosis words them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/config_access.h"
#include "servers/config_reading.h"
#include "servers/server_files.h"
#include "support/text.h"

// The line up to its end comment: a '#' outside quotes, where inside
// quotes a backslash escapes a quote. Character by character in the ANSI
// code page (as the reader reads), or byte by byte (as mysqld reads).
std::string_view WithoutEndComment(std::string_view line, bool charWise = true);

// The option files mysqld reads, in its order. With --defaults-file=F (or
// "--defaults-file" "F"; quoted or not, anywhere among the arguments of the
// registered command line) only F and then a --defaults-extra-file; else
// <windowsDir>\my.ini, <windowsDir>\my.cnf, C:\my.ini, C:\my.cnf,
// <mySqlDir>\my.ini, <mySqlDir>\my.cnf, then a --defaults-extra-file. None
// with --no-defaults. mySqlDir is the server's base folder, the parent of
// its bin folder.
std::vector<Text> MySqlOptionFiles(const Text& registeredCommandLine, const Text& mySqlDir, const Text& windowsDir);

// The files named by --defaults-file and --defaults-extra-file: mysqld
// refuses to start when one of them cannot be read, while a missing file of
// the default list is normal.
std::vector<Text> MySqlRequiredOptionFiles(const Text& registeredCommandLine);

struct MySqlOption {
  Text name;              // '_' as '-', lower case, without a "loose-" prefix
  Text value;             // quotes removed, escape sequences interpreted
  bool hasValue = false;  // "key=..." rather than "key"
  bool loose = false;     // written with the "loose-" prefix
  Text group;             // as written, blanks trimmed
  SourceLine where;
};

enum class MySqlProblemKind {
  ByteOrderMark,           // a UTF-8 byte order mark before the first line
  OptionWithoutGroup,      // detail: the option's name
  WrongGroupDefinition,    // "[name" without its ']'
  IncludeWithoutArgument,  // "!include" or "!includedir" with nothing after it; detail: the directive, "!include"
  IncludeNotFound,         // !include of a file that is not there; detail: the path
  IncludeDirNotFound,      // !includedir of a folder that is not there; detail: the path
  IncludeTooDeep,          // a '!' directive in a file included 10 deep (as a file that includes itself is):
                           // not followed; detail: the directive as written
  EscapeInPath,            // a path option whose value held \b \t \n \r or \s ("C:\new"); detail: the value as written
  NotText,                 // a file with NUL bytes (UTF-16, binary): not read; at the first line holding one
};

// What mysqld (5.x and 8.0, on Windows) does on each kind.
enum class MySqlReaction {
  // An error, after which mysqld reads no further in that file. In a file
  // of its list (MySqlOptionFiles) it then ends: the server does not
  // start. In an included file only that file ends: mysqld ignores the
  // error of an included file, goes on in the file that included it, and
  // starts.
  AbandonsFile,
  // A warning at most; the reading goes on.
  GoesOn,
};

struct MySqlProblemRule {
  MySqlProblemKind kind;
  MySqlReaction reaction;
};
inline constexpr MySqlProblemRule kMySqlProblemRules[] = {
    // mysqld reads the mark's three bytes as the start of an option before
    // any group: "Found option without preceding group".
    {MySqlProblemKind::ByteOrderMark, MySqlReaction::AbandonsFile},
    // "Found option without preceding group in config file ... at line N".
    {MySqlProblemKind::OptionWithoutGroup, MySqlReaction::AbandonsFile},
    // "Wrong group definition in config file ... at line N".
    {MySqlProblemKind::WrongGroupDefinition, MySqlReaction::AbandonsFile},
    // "Wrong '!include' directive in config file ... at line N".
    {MySqlProblemKind::IncludeWithoutArgument, MySqlReaction::AbandonsFile},
    // A file it cannot open is passed over without a word.
    {MySqlProblemKind::IncludeNotFound, MySqlReaction::GoesOn},
    // "Can't read dir of '...'".
    {MySqlProblemKind::IncludeDirNotFound, MySqlReaction::AbandonsFile},
    // "skipping '!include ...' directive as maximum include recursion level
    // was reached": that directive is skipped, the reading goes on.
    {MySqlProblemKind::IncludeTooDeep, MySqlReaction::GoesOn},
    // The value is taken as interpreted; what it names may then not exist
    // (the folder's own finding).
    {MySqlProblemKind::EscapeInPath, MySqlReaction::GoesOn},
    // A file saved as UTF-16 begins with its byte order mark (an option
    // before any group) or with a group name whose ']' lies beyond a NUL
    // byte (a wrong group definition).
    {MySqlProblemKind::NotText, MySqlReaction::AbandonsFile},
};

MySqlReaction ReactionOf(MySqlProblemKind kind);

struct MySqlOptionProblem {
  MySqlProblemKind kind;
  Text detail;
  SourceLine where;
  bool stopsServer = false;  // AbandonsFile in a file of mysqld's list
};

struct MySqlOptions {
  std::vector<Text> filesRead;             // those that could be read, in order, each once
  std::vector<MySqlOption> serverOptions;  // of the server's groups, in reading order
  std::vector<MySqlOptionProblem> problems;
  // What the reader left out and where (no problem of the files: mysqld
  // reads on). The options above hold for what was read.
  std::vector<ReadingLimit> readingLimits;

  // The option that wins: the last of that name (given in any spelling).
  std::optional<MySqlOption> Last(std::string_view name) const;
};

// The groups mysqld reads besides any the caller adds.
inline constexpr std::string_view kMySqlServerGroups[] = {"mysqld", "server"};

// How deep mysqld follows !include and !includedir: a file that includes
// itself is read again until this depth. The bounds on files, bytes, lines
// and problems are ConfigReading's.
inline constexpr int kMaxMySqlIncludeDepth = 10;

// Reads the files in order; one that is not there is passed over. Options
// of the groups [mysqld], [server] and `extraGroups` (a running service
// also reads the group named as the service, and mysqld the one of its
// version, "mysqld-5.7") count; group names in any letter case. After an
// error in an included file the reading of that file ends, as mysqld's
// does; in a file of the list it goes on, so the options are known even
// where mysqld would stop.
MySqlOptions ParseMySqlOptions(const std::vector<Text>& files, const ConfigAccess& access,
                               const std::vector<Text>& extraGroups = {});

inline MySqlOptions ReadMySqlOptions(const std::vector<Text>& files, const std::vector<Text>& extraGroups = {}) {
  return ParseMySqlOptions(files, FileSystemConfigAccess(), extraGroups);
}

// Where the server keeps its data and its error log, as mysqld works them
// out from the options.
struct MySqlPlaces {
  Text basedir;   // the option (relative to mySqlDir), else mySqlDir
  Text datadir;   // the option (relative to basedir), else <basedir>\data
  Text errorLog;  // log-error: absent or without a value <datadir>\<computerName>.err; relative under
                  // datadir; ".err" added to a name without an extension
  uint16_t port = 3306;  // 3306 when not set (or 0); 0 when the value is no port number
  std::optional<SourceLine> basedirWhere, datadirWhere, portWhere, errorLogWhere;
};

MySqlPlaces PlacesOf(const MySqlOptions& options, const Text& mySqlDir, const Text& computerName);
