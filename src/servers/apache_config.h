// Apache's configuration as Apache 2.4 on Windows reads it when it starts:
// httpd.conf and the files it includes, with Define'd variables, the
// conditional sections decided and the containers tracked. What a start
// depends on comes out as facts (the server root, the listening ports, the
// modules, the document root, the error log), each with the line it was
// read from, and what would stop Apache as problems. No sentences: the
// diagnosis words them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "servers/config_access.h"
#include "servers/server_files.h"
#include "support/text.h"

// A path argument of a directive.
struct ApachePath {
  Text written;  // the argument, variables expanded, quotes removed
  Text path;     // absolute: relative to the ServerRoot in effect at that line; '\' as separator
  SourceLine where;
};

// A `Listen [address:]port [protocol]`.
struct ApacheListen {
  Text address;   // as written, an IPv6 address with its brackets ("[::]"); empty for all addresses (none or "*")
  uint16_t port = 0;
  Text protocol;  // as written; empty when none is given
  SourceLine where;
};

// A `LoadModule identifier file`.
struct ApacheModule {
  Text name;  // the module's identifier, "ssl_module"
  ApachePath file;
};

enum class ApacheProblemKind {
  UndefinedVariable,       // ${NAME} neither Define'd nor in the environment: kept as written (Apache only warns)
  MissingArgument,         // ServerRoot, Listen, LoadModule, Include, DocumentRoot, ErrorLog without their arguments
  ServerRootNotDirectory,  // detail: the path
  IncludeNotFound,         // Include of a path that is no directory and no readable file; detail: the path
  IncludeNoMatch,          // Include of a wildcard that matches no file; detail: the pattern
  IncludeTooDeep,          // includes nested deeper than Apache allows (128)
  IncludeLoop,             // a file that includes itself, directly or through others; detail: the file
  SectionNotClosed,        // at the opening line; detail: the section's name
  SectionMismatch,         // a closing tag without its opening or of another name; detail: the closing name
  SectionMalformed,        // "<Name ..." without its closing '>', or a condition without its argument
  InvalidListen,           // a port not in 1..65535 or no number, an address without a port; detail: the argument
  NotAllowedInSection,     // Listen, ServerRoot, LoadModule in a container, DocumentRoot or ErrorLog in one
                           // other than <VirtualHost>; detail: the directive
  NotText,                 // a file with NUL bytes (UTF-16, binary): not read; at the first line holding one
  LineTooLong,             // a line (joined, variables expanded) over the bound: skipped
  LimitReached,            // too many files, lines or problems: the rest was not read
};

struct ApacheConfigProblem {
  ApacheProblemKind kind;
  Text detail;
  SourceLine where;
};

struct ApacheConfig {
  bool found = false;  // the main file could be read
  Text mainFile;
  std::vector<Text> filesRead;  // each file once, in the order first read
  std::optional<ApachePath> serverRoot;    // the last ServerRoot outside any container
  Text effectiveServerRoot;                // that, or the default
  std::optional<ApachePath> documentRoot;  // the last one outside any container
  std::optional<ApachePath> errorLog;      // the last one outside any container; path empty for syslog or a pipe
  std::vector<ApacheListen> listens;
  std::vector<ApacheModule> modules;
  std::vector<ApacheConfigProblem> problems;

  // The error log file: errorLog's path, else <effectiveServerRoot>\logs\error.log;
  // empty when the log goes to syslog or a pipe.
  Text ErrorLogFile() const;
};

// Bounds of the reading: deeper includes, more files, lines or problems
// end it with a problem.
inline constexpr int kMaxApacheIncludeDepth = 128;
inline constexpr int kMaxApacheFileReads = 512;
inline constexpr int kMaxApacheLines = 200000;
inline constexpr size_t kMaxApacheLineBytes = 64 * 1024;
inline constexpr size_t kMaxApacheProblems = 200;

// Reads `mainFile` and what it includes, with `defaultServerRoot` as the
// ServerRoot until one is set.
ApacheConfig ParseApacheConfig(const Text& mainFile, const Text& defaultServerRoot, const ConfigAccess& access);

// <apacheDir>\conf\httpd.conf with apacheDir as the default ServerRoot, on
// the file system.
inline ApacheConfig ReadApacheConfig(const Text& apacheDir) {
  return ParseApacheConfig(ResolveWindowsPath(apacheDir, "conf\\httpd.conf"), apacheDir, FileSystemConfigAccess());
}
