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
#include "servers/config_reading.h"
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
  UndefinedVariable,       // ${NAME} neither Define'd nor in the environment: kept as written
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
};

// What httpd 2.4 on Windows does on each kind: whether it refuses to start.
// An IncludeOptional of a missing path or of a wildcard that matches
// nothing is passed over by httpd and raises no problem here. A line of
// any length up to 16 MB is read by httpd (longer ones are its syntax
// error); the reader's own bound on lines is far below that, so a longer
// line is a ReadingLimit, not a problem.
struct ApacheProblemRule {
  ApacheProblemKind kind;
  bool stopsApache;
};
inline constexpr ApacheProblemRule kApacheProblemRules[] = {
    // Logs "Config variable ${NAME} is not defined" as a warning and goes
    // on with the text as written.
    {ApacheProblemKind::UndefinedVariable, false},
    // The directive's usage as the syntax error: "ServerRoot takes one argument, ...".
    {ApacheProblemKind::MissingArgument, true},
    // "ServerRoot must be a valid directory".
    {ApacheProblemKind::ServerRootNotDirectory, true},
    // Include: "Could not open configuration file ...".
    {ApacheProblemKind::IncludeNotFound, true},
    // Include: "No matches for the wildcard '...' in '...', failing (use IncludeOptional if required)".
    {ApacheProblemKind::IncludeNoMatch, true},
    // "Exceeded maximum include depth of 128".
    {ApacheProblemKind::IncludeTooDeep, true},
    // Followed round the loop until that same depth, then the same error.
    {ApacheProblemKind::IncludeLoop, true},
    // "<Directory> was not closed." / "Expected </Directory> before end of configuration".
    {ApacheProblemKind::SectionNotClosed, true},
    // "</Files> without matching <Files> section" / "Expected </VirtualHost> but saw </Directory>".
    {ApacheProblemKind::SectionMismatch, true},
    // "<IfModule> directive missing closing '>'" / "... requires additional arguments".
    {ApacheProblemKind::SectionMalformed, true},
    // "Invalid address or port" / "Port must be specified".
    {ApacheProblemKind::InvalidListen, true},
    // "Listen not allowed here", "... cannot occur within <VirtualHost> section".
    {ApacheProblemKind::NotAllowedInSection, true},
    // httpd takes each line up to its first NUL byte: a file saved as
    // UTF-16 (Notepad writes its byte order mark first) begins with bytes
    // it reads as a directive it does not know ("Invalid command").
    {ApacheProblemKind::NotText, true},
};

bool StopsApache(ApacheProblemKind kind);

struct ApacheConfigProblem {
  ApacheProblemKind kind;
  Text detail;
  SourceLine where;
  bool stopsServer = true;  // StopsApache(kind)
};

struct ApacheConfig {
  bool found = false;  // the main file exists and was read (perhaps only its beginning: see readingLimits)
  Text mainFile;
  std::vector<Text> filesRead;  // each file once, in the order first read
  std::optional<ApachePath> serverRoot;    // the last ServerRoot outside any container
  Text effectiveServerRoot;                // that, or the default
  std::optional<ApachePath> documentRoot;  // the last one outside any container
  std::optional<ApachePath> errorLog;      // the last one outside any container; path empty for syslog or a pipe
  std::vector<ApacheListen> listens;
  std::vector<ApacheModule> modules;
  std::vector<ApacheConfigProblem> problems;
  // What the reader left out and where (no problem of the configuration:
  // httpd reads on). Facts above hold for what was read.
  std::vector<ReadingLimit> readingLimits;

  // The error log file: errorLog's path, else <effectiveServerRoot>\logs\error.log;
  // empty when the log goes to syslog or a pipe.
  Text ErrorLogFile() const;
};

// Apache's own bound on nested includes, and the reader's on a line (joined
// with its continuations, variables expanded): a longer one is not read.
// The bounds on files, bytes, lines and problems are ConfigReading's.
inline constexpr int kMaxApacheIncludeDepth = 128;
inline constexpr size_t kMaxApacheLineBytes = 64 * 1024;

// Reads `mainFile` and what it includes, with `defaultServerRoot` as the
// ServerRoot until one is set.
ApacheConfig ParseApacheConfig(const Text& mainFile, const Text& defaultServerRoot, const ConfigAccess& access);

// <apacheDir>\conf\httpd.conf with apacheDir as the default ServerRoot, on
// the file system.
inline ApacheConfig ReadApacheConfig(const Text& apacheDir) {
  return ParseApacheConfig(ResolveWindowsPath(apacheDir, "conf\\httpd.conf"), apacheDir, FileSystemConfigAccess());
}
