// The common reasons why Apache or MySQL stops right after it starts, as
// their error logs say them: structured facts with the log line as the
// evidence, for the diagnosis to put into words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "servers/log_dialect.h"
#include "support/text.h"

// The causes, the most decisive first: where the lines name several, the
// findings come in this order.
enum class LogCause {
  PortInUse,            // Apache "AH00072: make_sock: could not bind to address 0.0.0.0:80" (osError 10048 in use,
                        // 10013 forbidden), "AH00451: no listening sockets available"; MySQL "Can't start server:
                        // Bind on TCP/IP port", "Do you already have another mysqld server running on port: 3306 ?"
  ModuleLoadFailed,     // Apache "Cannot load modules/mod_x.so into server: <reason>", a module built for another
                        // Apache ("API module structure ... is garbled")
  ConfigSyntax,         // Apache "Syntax error on line 52 of C:/x/conf/httpd.conf:" (the innermost of an Include
                        // chain); MySQL "Found option without preceding group in config file C:\x\my.ini at line 1"
  LogUnopenable,        // Apache "could not open error log file ..." (or "transfer log file"), "AH00015: Unable to
                        // open logs"
  UnknownOption,        // MySQL "unknown variable 'x=1'", "unknown option '--x'"
  DataDirMissing,       // MySQL "Can't change dir to 'C:\x\data\' (Errcode: 2 ...)", 8.0 "failed to set datadir to ..."
  InnoDbDataFileSize,   // InnoDB "data file .\ibdata1 is of a different size 640 pages (rounded down to MB) than
                        // specified in the .cnf file: initial 768 pages" (one line from 5.6 on, three before)
  InnoDbFileLocked,     // InnoDB "Unable to lock .\ibdata1, error: 32", operating system error 32 or 33
  InnoDbFileNotWritable,  // InnoDB "The innodb_system data file 'ibdata1' must be writable" (Windows: another
                          // mysqld holds it, or it is read-only)
  InnoDbFileMissing,    // InnoDB's operating system error 2 or 3, "cannot find the path specified", a tablespace file
                        // that is missing
  InnoDbOsError,        // any other InnoDB "Operating system error number N"
  InnoDbCorruption,     // "Database page corruption", "corrupt", "checksum mismatch"
  SystemTablesMissing,  // MySQL "Can't open and lock privilege tables: Table 'mysql.user' doesn't exist", 8.0 data
                        // dictionary failures
  OtherError            // an error line that no other cause explains
};

struct LogFinding {
  LogCause cause = LogCause::OtherError;
  Text line;       // the decisive line as written
  Text extraLine;  // the next line when it holds the explanation (Apache's syntax errors), else empty
  // Details, as the cause has them (empty or 0 when the lines do not say):
  Text address;       // PortInUse: the address Apache could not bind, without brackets ("0.0.0.0", "::")
  uint16_t port = 0;  // PortInUse
  Text file;          // ConfigSyntax: the configuration file; ModuleLoadFailed: the module as written;
                      // LogUnopenable: the log; DataDirMissing: the folder; InnoDb*: the file InnoDB names
  int fileLine = 0;   // ConfigSyntax: the line of `file`
  Text option;        // UnknownOption: the option's name (no leading "--", no value)
  uint32_t filePages = 0;        // InnoDbDataFileSize: the file's size in pages, rounded down to whole MB
  uint32_t configuredPages = 0;  // InnoDbDataFileSize: its size in innodb_data_file_path, in pages
  int osError = 0;    // the system's error number when the lines give one: "(OS n)", "Errcode: n",
                      // InnoDB's "Operating system error number n", "error: n"
  friend bool operator==(const LogFinding&, const LogFinding&) = default;
};

constexpr size_t kMaxOtherErrorFindings = 3;

// The causes in the lines (oldest first, e.g. LinesSince or LinesOfLastRun):
// each cause once, from its first decisive line (details a later line of
// the same cause adds are filled in), most decisive first. A line that only
// follows from a cause ("no listening sockets", 8.0's failed data
// dictionary) counts when no line names a cause; Apache's bare "Unable to
// open logs" only when there is no other error at all. Then OtherError for
// the first error lines that no cause explains (at most
// kMaxOtherErrorFindings): lines that merely report the failure ("Aborting",
// "Plugin 'InnoDB' init function returned error") only when nothing else
// was found. Informational lines ([Note], [System], [notice], [info]) are
// not read. A syntax error and a module that cannot be loaded on one line
// give both causes.
std::vector<LogFinding> RecogniseLog(const std::vector<Text>& lines, const LogDialect& dialect);
