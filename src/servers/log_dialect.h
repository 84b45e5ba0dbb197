// How a server writes its error log: the time stamps that begin its lines,
// the lines that begin and end a run, the level of a line, the causes its
// lines name and the lines that only report a failure. Each server's
// dialect is data (apache_log.cpp, mysql_log.cpp); the readers of
// error_log.h and log_causes.h take a dialect and never ask which server
// wrote the log.
#pragma once

#include <optional>
#include <string_view>

#include "servers/log_times.h"

// How much a line says, as the server's level for it.
enum class LogLevel { Error, Other, Informational };

class LogLineMatches;

struct LogDialect {
  // The line's time stamp in the server's formats (log_times.h).
  std::optional<LogTime> (*lineTime)(std::string_view line);
  // Whether the line begins, or ends, a run of the server.
  bool (*beginsRun)(std::string_view line);
  bool (*endsRun)(std::string_view line);
  LogLevel (*level)(std::string_view line);
  // Adds the causes that one line (and the lines of its message) names.
  void (*matchCauses)(LogLineMatches& matches);
  // Whether an error line only reports that the start failed ("Aborting",
  // "Configuration Failed"), which many causes lead to.
  bool (*reportsFailureOnly)(std::string_view line);
};

extern const LogDialect kApacheLogDialect;
extern const LogDialect kMySqlLogDialect;
