// MySQL's option files as mysqld reads them on Windows: which files, in
// which order, the options of the server's groups with the line each was
// read from, what would stop mysqld (or mislead it) as problems, and where
// the server then keeps its data and its error log. No sentences: the
// diagnosis words them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/config_access.h"
#include "servers/server_files.h"
#include "support/text.h"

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
  ByteOrderMark,         // a UTF-8 byte order mark: mysqld 5.x reads it as an option before any group
  OptionWithoutGroup,    // detail: the option's name
  WrongGroupDefinition,  // "[name" without its ']'
  IncludeNotFound,       // !include of a file that is not there (mysqld passes over it); detail: the path
  IncludeDirNotFound,    // !includedir of a folder that is not there (mysqld stops); detail: the path
  IncludeTooDeep,        // includes nested deeper than mysqld follows (10): not followed
  IncludeLoop,           // a file that includes itself, directly or through others; detail: the file
  EscapeInPath,          // a path option whose value held \b \t \n \r or \s ("C:\new"); detail: the value as written
  NotText,               // a file with NUL bytes (UTF-16, binary): not read; at the first line holding one
  LimitReached,          // too many files or problems: the rest was not read
};

struct MySqlOptionProblem {
  MySqlProblemKind kind;
  Text detail;
  SourceLine where;
};

struct MySqlOptions {
  std::vector<Text> filesRead;             // those that could be read, in order, each once
  std::vector<MySqlOption> serverOptions;  // of the server's groups, in reading order
  std::vector<MySqlOptionProblem> problems;

  // The option that wins: the last of that name (given in any spelling).
  std::optional<MySqlOption> Last(std::string_view name) const;
};

// The groups mysqld reads besides any the caller adds.
inline constexpr std::string_view kMySqlServerGroups[] = {"mysqld", "server"};

inline constexpr int kMaxMySqlIncludeDepth = 10;
inline constexpr int kMaxMySqlFileReads = 256;
inline constexpr size_t kMaxMySqlProblems = 200;

// Reads the files in order; one that is not there is passed over. Options
// of the groups [mysqld], [server] and `extraGroups` (a running service
// also reads the group named as the service, and mysqld the one of its
// version, "mysqld-5.7") count; group names in any letter case. Reading
// goes on after a problem, so the options are known even where mysqld
// would stop.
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
