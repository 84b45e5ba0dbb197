// Recognising why a server stopped from the lines of its error log: real
// lines of Apache 2.2/2.4 and MySQL 5.0 to 8.0 on Windows for each cause,
// which line decides, the details read from it, and the order of the
// findings. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <ostream>

#include "servers/error_log.h"
#include "servers/log_causes.h"

void PrintTo(const LogFinding& f, std::ostream* os) {
  *os << "{cause " << static_cast<int>(f.cause) << ", line \"" << f.line << "\"";
  if (!f.extraLine.empty()) *os << ", extraLine \"" << f.extraLine << "\"";
  if (!f.address.empty() || f.port != 0) *os << ", address \"" << f.address << "\" port " << f.port;
  if (!f.file.empty() || f.fileLine != 0) *os << ", file \"" << f.file << "\" line " << f.fileLine;
  if (!f.option.empty()) *os << ", option \"" << f.option << "\"";
  if (f.filePages != 0 || f.configuredPages != 0) *os << ", pages " << f.filePages << " of " << f.configuredPages;
  if (f.osError != 0) *os << ", osError " << f.osError;
  *os << "}";
}

namespace {

using Lines = std::vector<Text>;
using Findings = std::vector<LogFinding>;

struct CauseCase {
  const char* name;
  Lines lines;
  Findings expected;
};

void ExpectFindings(const LogDialect& kind, const std::vector<CauseCase>& cases) {
  for (const CauseCase& c : cases) EXPECT_EQ(RecogniseLog(c.lines, kind), c.expected) << c.name;
}

const Text kApacheBindV6 =
    "[Sun Dec 13 04:32:08.123456 2026] [core:error] [pid 1234:tid 560] (OS 10048)Only one usage of each socket address "
    "(protocol/network address/port) is normally permitted.  : AH00072: make_sock: could not bind to address [::]:80";
const Text kApacheBindV4 =
    "[Sun Dec 13 04:32:08.123456 2026] [core:error] [pid 1234:tid 560] (OS 10048)Only one usage of each socket address "
    "(protocol/network address/port) is normally permitted.  : AH00072: make_sock: could not bind to address 0.0.0.0:80";
const Text kNoListeningSockets = "AH00451: no listening sockets available, shutting down";
const Text kUnableToOpenLogs = "AH00015: Unable to open logs";
const Text kAh00526 =
    "[Sun Dec 13 04:32:08.123456 2026] [core:error] [pid 1234:tid 560] AH00526: Syntax error on line 52 of "
    "C:/vemtra/apache/conf/httpd.conf:";
const Text kInvalidCommand =
    "Invalid command 'Foo', perhaps misspelled or defined by a module not included in the server configuration";
const Text kModuleNotFound =
    "httpd.exe: Syntax error on line 39 of C:/vemtra/apache/conf/httpd.conf: Cannot load modules/mod_php7.so into "
    "server: The specified module could not be found.";
const Text kModuleGarbled =
    "httpd.exe: Syntax error on line 180 of C:/vemtra/apache/conf/httpd.conf: API module structure 'php5_module' in "
    "file C:/vemtra/php/php5apache2_2.dll is garbled - expected signature 41503234 but saw 41503232 - perhaps this is "
    "not an Apache module DSO, or was compiled for a different Apache version?";
const Text kSslEmerg =
    "[Sun Dec 13 04:32:08.123456 2026] [ssl:emerg] [pid 1234:tid 560] AH02572: Failed to configure at least one "
    "certificate and key for localhost:443";
const Text kSslLibraryError =
    "[Sun Dec 13 04:32:08.123456 2026] [ssl:emerg] [pid 1234:tid 560] SSL Library Error: error:0909006C:PEM "
    "routines:get_name:no start line (Expecting: ANY PRIVATE KEY) -- Bad file contents or format";

TEST(RecogniseLog, ApacheCauses) {
  ExpectFindings(
      kApacheLogDialect,
      {
          {"2.4: port in use on IPv6 and IPv4; the consequences add nothing",
           {kApacheBindV6, kApacheBindV4, kNoListeningSockets, kUnableToOpenLogs},
           {{.cause = LogCause::PortInUse, .line = kApacheBindV6, .address = "::", .port = 80, .osError = 10048}}},
          {"2.4: a port forbidden (reserved by the system), startup lines without stamps",
           {"(OS 10013)An attempt was made to access a socket in a way forbidden by its access permissions.  : AH00072: "
            "make_sock: could not bind to address 0.0.0.0:443",
            kNoListeningSockets, kUnableToOpenLogs},
           {{.cause = LogCause::PortInUse,
             .line = "(OS 10013)An attempt was made to access a socket in a way forbidden by its access permissions.  "
                     ": AH00072: make_sock: could not bind to address 0.0.0.0:443",
             .address = "0.0.0.0",
             .port = 443,
             .osError = 10013}}},
          {"2.2: port in use",
           {"[Sun Dec 13 04:32:08 2026] [crit] (OS 10048)Only one usage of each socket address (protocol/network "
            "address/port) is normally permitted.  : make_sock: could not bind to address 127.0.0.1:8080",
            "[Sun Dec 13 04:32:08 2026] [alert] no listening sockets available, shutting down",
            "Unable to open logs"},
           {{.cause = LogCause::PortInUse,
             .line = "[Sun Dec 13 04:32:08 2026] [crit] (OS 10048)Only one usage of each socket address "
                     "(protocol/network address/port) is normally permitted.  : make_sock: could not bind to address "
                     "127.0.0.1:8080",
             .address = "127.0.0.1",
             .port = 8080,
             .osError = 10048}}},
          {"no listening sockets without a failed bind (no Listen at all)",
           {kNoListeningSockets, kUnableToOpenLogs},
           {{.cause = LogCause::PortInUse, .line = kNoListeningSockets}}},
          {"syntax error, the reason on the next line",
           {kAh00526, kInvalidCommand},
           {{.cause = LogCause::ConfigSyntax,
             .line = kAh00526,
             .extraLine = kInvalidCommand,
             .file = "C:/vemtra/apache/conf/httpd.conf",
             .fileLine = 52}}},
          {"syntax error in an included file: the innermost location (a path with a trail byte 0x5C)",
           {"httpd.exe: Syntax error on line 512 of D:/嘰网站/apache/conf/httpd.conf: Syntax error on line 36 of "
            "D:/嘰网站/apache/conf/extra/httpd-ssl.conf: SSLCertificateFile: file "
            "'D:/嘰网站/apache/conf/ssl.crt/server.crt' does not exist or is empty"},
           {{.cause = LogCause::ConfigSyntax,
             .line = "httpd.exe: Syntax error on line 512 of D:/嘰网站/apache/conf/httpd.conf: Syntax error on line 36 "
                     "of D:/嘰网站/apache/conf/extra/httpd-ssl.conf: SSLCertificateFile: file "
                     "'D:/嘰网站/apache/conf/ssl.crt/server.crt' does not exist or is empty",
             .file = "D:/嘰网站/apache/conf/extra/httpd-ssl.conf",
             .fileLine = 36}}},
          {"a module that cannot be loaded: both causes, the module first",
           {kModuleNotFound},
           {{.cause = LogCause::ModuleLoadFailed, .line = kModuleNotFound, .file = "modules/mod_php7.so"},
            {.cause = LogCause::ConfigSyntax,
             .line = kModuleNotFound,
             .file = "C:/vemtra/apache/conf/httpd.conf",
             .fileLine = 39}}},
          {"a module built for another Apache",
           {kModuleGarbled},
           {{.cause = LogCause::ModuleLoadFailed, .line = kModuleGarbled, .file = "C:/vemtra/php/php5apache2_2.dll"},
            {.cause = LogCause::ConfigSyntax,
             .line = kModuleGarbled,
             .file = "C:/vemtra/apache/conf/httpd.conf",
             .fileLine = 180}}},
          {"the error log cannot be opened",
           {"(OS 5)Access is denied.  : AH00091: httpd.exe: could not open error log file "
            "C:/vemtra/apache/logs/error.log.",
            kUnableToOpenLogs},
           {{.cause = LogCause::LogUnopenable,
             .line = "(OS 5)Access is denied.  : AH00091: httpd.exe: could not open error log file "
                     "C:/vemtra/apache/logs/error.log.",
             .file = "C:/vemtra/apache/logs/error.log",
             .osError = 5}}},
          {"Unable to open logs alone", {kUnableToOpenLogs}, {{.cause = LogCause::LogUnopenable, .line = kUnableToOpenLogs}}},
          {"Unable to open logs after an error no cause explains",
           {"[Sun Dec 13 04:32:08.123456 2026] [core:emerg] [pid 1234:tid 560] AH00020: Configuration Failed, exiting",
            "(OS 2)The system cannot find the file specified.  : AH00100: httpd.exe: could not log pid to file "
            "C:/vemtra/apache/logs/httpd.pid",
            kUnableToOpenLogs},
           {{.cause = LogCause::OtherError,
             .line = "(OS 2)The system cannot find the file specified.  : AH00100: httpd.exe: could not log pid to "
                     "file C:/vemtra/apache/logs/httpd.pid"}}},
          {"errors no cause explains; the configuration failure that follows is not one",
           {kSslEmerg, kSslLibraryError, "AH00016: Configuration Failed"},
           {{.cause = LogCause::OtherError, .line = kSslEmerg}, {.cause = LogCause::OtherError, .line = kSslLibraryError}}},
          {"a failure line alone stands for itself",
           {"AH00016: Configuration Failed"},
           {{.cause = LogCause::OtherError, .line = "AH00016: Configuration Failed"}}},
          {"notices, warnings and the ServerName alert are no errors",
           {"[Sun Dec 13 04:32:08.123456 2026] [core:alert] [pid 1234:tid 560] AH00558: httpd.exe: Could not reliably "
            "determine the server's fully qualified domain name, using 192.168.1.2. Set the 'ServerName' directive "
            "globally to suppress this message",
            "AH00558: httpd.exe: Could not reliably determine the server's fully qualified domain name",
            "[Sun Dec 13 04:32:08.123456 2026] [ssl:warn] [pid 1234:tid 560] AH01909: www.example.com:443:0 server "
            "certificate does NOT include an ID which matches the server name",
            "[Sun Dec 13 04:32:08.123456 2026] [core:notice] [pid 1234:tid 560] AH00094: Command line: 'httpd.exe -d "
            "C:/vemtra/apache -f could not bind to address 0.0.0.0:80'"},
           {}},
      });
}

const Text kMySql55Bind = "130225 17:40:34 [ERROR] Can't start server: Bind on TCP/IP port: No such file or directory";
const Text kMySql55AnotherServer =
    "130225 17:40:34 [ERROR] Do you already have another mysqld server running on port: 3306 ?";
const Text kMySql80Bind =
    "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010262] [Server] Can't start server: Bind on TCP/IP port: Address "
    "already in use";
const Text kMySql80AnotherServer =
    "2026-12-13T04:32:08.123457Z 0 [ERROR] [MY-010257] [Server] Do you already have another mysqld server running on "
    "port: 3306 ?";
const Text kMySql80Aborting = "2026-12-13T04:32:08.123458Z 0 [ERROR] [MY-010119] [Server] Aborting";

TEST(RecogniseLog, MySqlServerCauses) {
  ExpectFindings(
      kMySqlLogDialect,
      {
          {"5.0: unknown variable",
           {"061213 14:32:08 [ERROR] C:\\vemtra\\mysql\\bin\\mysqld-nt.exe: unknown variable "
            "'innodb_file_per_tablee=1'",
            "061213 14:32:08 [ERROR] Aborting", ""},
           {{.cause = LogCause::UnknownOption,
             .line = "061213 14:32:08 [ERROR] C:\\vemtra\\mysql\\bin\\mysqld-nt.exe: unknown variable "
                     "'innodb_file_per_tablee=1'",
             .option = "innodb_file_per_tablee"}}},
          {"8.0: unknown variable and unknown option",
           {"2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-000067] [Server] unknown variable 'query_cache_size=0'.",
            "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-000068] [Server] unknown option '--skip-innodb'.",
            kMySql80Aborting},
           {{.cause = LogCause::UnknownOption,
             .line = "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-000067] [Server] unknown variable "
                     "'query_cache_size=0'.",
             .option = "query_cache_size"}}},
          {"8.0: unknown option alone",
           {"2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-000068] [Server] unknown option '--skip-innodb'."},
           {{.cause = LogCause::UnknownOption,
             .line = "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-000068] [Server] unknown option '--skip-innodb'.",
             .option = "skip-innodb"}}},
          {"5.5: port in use, the port from the line after",
           {"130225 17:40:34 [Note] Server socket created on IP: '0.0.0.0'.", kMySql55Bind, kMySql55AnotherServer,
            "130225 17:40:34 [ERROR] Aborting"},
           {{.cause = LogCause::PortInUse, .line = kMySql55Bind, .port = 3306}}},
          {"5.5: port in use with the system's error",
           {"161213  4:32:08 [ERROR] Can't start server: Bind on TCP/IP port. Got error: 10048: Only one usage of each "
            "socket address (protocol/network address/port) is normally permitted.",
            "161213  4:32:08 [ERROR] Do you already have another mysqld server running on port: 3307 ?"},
           {{.cause = LogCause::PortInUse,
             .line = "161213  4:32:08 [ERROR] Can't start server: Bind on TCP/IP port. Got error: 10048: Only one "
                     "usage of each socket address (protocol/network address/port) is normally permitted.",
             .port = 3307,
             .osError = 10048}}},
          {"8.0: port in use",
           {kMySql80Bind, kMySql80AnotherServer, kMySql80Aborting},
           {{.cause = LogCause::PortInUse, .line = kMySql80Bind, .port = 3306}}},
          {"5.0: data folder missing",
           {"061213 14:32:08 [ERROR] Can't change dir to 'C:\\vemtra\\mysql\\data\\' (Errcode: 2)"},
           {{.cause = LogCause::DataDirMissing,
             .line = "061213 14:32:08 [ERROR] Can't change dir to 'C:\\vemtra\\mysql\\data\\' (Errcode: 2)",
             .file = "C:\\vemtra\\mysql\\data\\",
             .osError = 2}}},
          {"5.6: data folder missing, a path with a trail byte 0x5C",
           {"2026-12-13 04:32:08 1234 [ERROR] Can't change dir to 'D:\\嘰\\data\\' (Errcode: 2 - No such file or "
            "directory)"},
           {{.cause = LogCause::DataDirMissing,
             .line = "2026-12-13 04:32:08 1234 [ERROR] Can't change dir to 'D:\\嘰\\data\\' (Errcode: 2 - No such "
                     "file or directory)",
             .file = "D:\\嘰\\data\\",
             .osError = 2}}},
          {"8.0: data folder missing",
           {"2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010172] [Server] failed to set datadir to "
            "C:\\vemtra\\mysql\\data\\ (OS errno: 2 - No such file or directory)",
            kMySql80Aborting},
           {{.cause = LogCause::DataDirMissing,
             .line = "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010172] [Server] failed to set datadir to "
                     "C:\\vemtra\\mysql\\data\\ (OS errno: 2 - No such file or directory)",
             .file = "C:\\vemtra\\mysql\\data\\",
             .osError = 2}}},
          {"5.1: privilege tables missing",
           {"161213  4:32:08 [ERROR] Fatal error: Can't open and lock privilege tables: Table 'mysql.host' doesn't "
            "exist"},
           {{.cause = LogCause::SystemTablesMissing,
             .line = "161213  4:32:08 [ERROR] Fatal error: Can't open and lock privilege tables: Table 'mysql.host' "
                     "doesn't exist"}}},
          {"5.7: privilege tables missing",
           {"2026-12-13T04:32:08.123456Z 0 [ERROR] Fatal error: Can't open and lock privilege tables: Table "
            "'mysql.user' doesn't exist"},
           {{.cause = LogCause::SystemTablesMissing,
             .line = "2026-12-13T04:32:08.123456Z 0 [ERROR] Fatal error: Can't open and lock privilege tables: Table "
                     "'mysql.user' doesn't exist"}}},
          {"8.0: the data dictionary fails, nothing says why",
           {"2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010020] [Server] Data Dictionary initialization failed.",
            kMySql80Aborting},
           {{.cause = LogCause::SystemTablesMissing,
             .line = "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010020] [Server] Data Dictionary initialization "
                     "failed."}}},
          {"my.ini: an option before any group",
           {"mysqld: [ERROR] Found option without preceding group in config file C:\\vemtra\\mysql\\my.ini at line 1!",
            "mysqld: [ERROR] Fatal error in defaults handling. Program aborted!"},
           {{.cause = LogCause::ConfigSyntax,
             .line = "mysqld: [ERROR] Found option without preceding group in config file C:\\vemtra\\mysql\\my.ini "
                     "at line 1!",
             .file = "C:\\vemtra\\mysql\\my.ini",
             .fileLine = 1}}},
      });
}

TEST(RecogniseLog, InnoDbCauses) {
  const Lines innoDb51Missing = {
      "InnoDB: Operating system error number 3 in a file operation.",
      "InnoDB: The error means the system cannot find the path specified.",
      "InnoDB: If you are installing InnoDB, remember that you must create",
      "InnoDB: directories yourself, InnoDB does not create them.",
      "InnoDB: File name D:\\mysql-data\\ibdata1",
      "InnoDB: File operation call: 'open'.",
      "InnoDB: Cannot continue operation.",
  };
  const Lines innoDb57Missing = {
      "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: Operating system error number 2 in a file operation.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: The error means the system cannot find the path specified.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: If you are installing InnoDB, remember that you must create "
      "directories yourself, InnoDB does not create them.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: File .\\ib_logfile0: 'open' returned OS error 71. Cannot continue "
      "operation",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] Plugin 'InnoDB' init function returned error.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] Plugin 'InnoDB' registration as a STORAGE ENGINE failed.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] Failed to initialize builtin plugins.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] Aborting",
  };
  const Lines innoDb80Missing = {
      "2026-12-13T04:32:08.123456Z 1 [ERROR] [MY-012592] [InnoDB] Operating system error number 2 in a file "
      "operation.",
      "2026-12-13T04:32:08.123456Z 1 [ERROR] [MY-012593] [InnoDB] The error means the system cannot find the path "
      "specified.",
      "2026-12-13T04:32:08.123456Z 1 [ERROR] [MY-012216] [InnoDB] Cannot open datafile for read-only: 'mysql.ibd' OS "
      "error: 71",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010020] [Server] Data Dictionary initialization failed.",
      kMySql80Aborting,
  };
  const Lines innoDb55Locked = {
      "161213  4:32:08  InnoDB: Operating system error number 32 in a file operation.",
      "InnoDB: Some operating system error numbers are described at",
      "InnoDB: http://dev.mysql.com/doc/refman/5.5/en/operating-system-error-codes.html",
      "InnoDB: File name .\\ibdata1",
      "InnoDB: File operation call: 'open'.",
      "InnoDB: Cannot continue operation.",
  };
  const Lines innoDb56Locked = {
      "2017-08-13 02:30:50 2951 [ERROR] InnoDB: Unable to lock .\\ibdata1, error: 33",
      "2017-08-13 02:30:50 2951 [Note] InnoDB: Check that you do not already have another mysqld process using the "
      "same InnoDB data or log files.",
      "2017-08-13 02:30:51 2951 [ERROR] InnoDB: Unable to lock .\\ibdata1, error: 33",
  };
  const Lines innoDb55DataFileSize = {
      "161213  4:32:08  InnoDB: Error: auto-extending data file .\\ibdata1 is of a different size",
      "InnoDB: 640 pages (rounded down to MB) than specified in the .cnf file:",
      "InnoDB: initial 768 pages, max 0 (relevant if non-zero) pages!",
      "161213  4:32:08 [ERROR] Plugin 'InnoDB' init function returned error.",
      "161213  4:32:08 [ERROR] Aborting",
  };
  const Lines innoDb57DataFileSize = {
      "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: The Auto-extending innodb_system data file './ibdata1' is of a "
      "different size 640 pages (rounded down to MB) than specified in the .cnf file: initial 768 pages, max 0 "
      "(relevant if non-zero) pages!",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: Plugin initialization aborted with error Generic error",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] Plugin 'InnoDB' init function returned error.",
      "2026-12-13T04:32:08.123456Z 0 [ERROR] Aborting",
  };
  ExpectFindings(
      kMySqlLogDialect,
      {
          {"5.7 on Windows: ibdata1 held open by another mysqld",
           {"2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: The innodb_system data file 'ibdata1' must be writable",
            "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: The innodb_system data file 'ibdata1' must be writable",
            "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: Plugin initialization aborted with error Generic error",
            "2026-12-13T04:32:08.123456Z 0 [ERROR] Plugin 'InnoDB' init function returned error.",
            "2026-12-13T04:32:08.123456Z 0 [ERROR] Aborting"},
           {{.cause = LogCause::InnoDbFileNotWritable,
             .line = "2026-12-13T04:32:08.123456Z 0 [ERROR] InnoDB: The innodb_system data file 'ibdata1' must be "
                     "writable",
             .file = "ibdata1"}}},
          {"5.5: ibdata1 smaller than innodb_data_file_path, over three lines",
           innoDb55DataFileSize,
           {{.cause = LogCause::InnoDbDataFileSize,
             .line = innoDb55DataFileSize[0],
             .file = ".\\ibdata1",
             .filePages = 640,
             .configuredPages = 768}}},
          {"5.7: the same on one line, the file quoted",
           innoDb57DataFileSize,
           {{.cause = LogCause::InnoDbDataFileSize,
             .line = innoDb57DataFileSize[0],
             .file = "./ibdata1",
             .filePages = 640,
             .configuredPages = 768}}},
          {"5.1: a folder missing; the rest of the message explained",
           innoDb51Missing,
           {{.cause = LogCause::InnoDbFileMissing,
             .line = innoDb51Missing[0],
             .file = "D:\\mysql-data\\ibdata1",
             .osError = 3}}},
          {"5.7: a file missing; InnoDB's other error lines and the plugin failures explained",
           innoDb57Missing,
           {{.cause = LogCause::InnoDbFileMissing, .line = innoDb57Missing[0], .file = ".\\ib_logfile0", .osError = 2}}},
          {"8.0: a file missing, then the data dictionary fails",
           innoDb80Missing,
           {{.cause = LogCause::InnoDbFileMissing, .line = innoDb80Missing[0], .file = "mysql.ibd", .osError = 2}}},
          {"5.5: ibdata1 used by another process",
           innoDb55Locked,
           {{.cause = LogCause::InnoDbFileLocked, .line = innoDb55Locked[0], .file = ".\\ibdata1", .osError = 32}}},
          {"5.6: ibdata1 locked, repeated",
           innoDb56Locked,
           {{.cause = LogCause::InnoDbFileLocked, .line = innoDb56Locked[0], .file = ".\\ibdata1", .osError = 33}}},
          {"access denied",
           {"InnoDB: Operating system error number 5 in a file operation.",
            "InnoDB: The error means mysqld does not have the access rights to",
            "InnoDB: the directory."},
           {{.cause = LogCause::InnoDbOsError,
             .line = "InnoDB: Operating system error number 5 in a file operation.",
             .osError = 5}}},
          {"5.5: page corruption",
           {"161213  4:32:08  InnoDB: Database page corruption on disk or a failed", "InnoDB: file read of page 7."},
           {{.cause = LogCause::InnoDbCorruption,
             .line = "161213  4:32:08  InnoDB: Database page corruption on disk or a failed"}}},
      });
}

TEST(RecogniseLog, MySqlErrorsNoCauseExplains) {
  ExpectFindings(
      kMySqlLogDialect,
      {
          {"informational lines are not read",
           {"2017-08-13 02:30:50 2951 [Note] InnoDB: Check that you do not already have another mysqld process using "
            "the same InnoDB data or log files.",
            "2026-12-13T04:32:08.123456Z 0 [System] [MY-010910] [Server] mysqld.exe: Shutdown complete (mysqld 8.0.20)"},
           {}},
          {"warnings are no errors",
           {"2026-12-13T04:32:08.123456Z 0 [Warning] TIMESTAMP with implicit DEFAULT value is deprecated."},
           {}},
          {"Aborting alone stands for itself",
           {"161213  4:32:08 [ERROR] Aborting"},
           {{.cause = LogCause::OtherError, .line = "161213  4:32:08 [ERROR] Aborting"}}},
          {"a bootstrap error without a level",
           {"ERROR: 1064  You have an error in your SQL syntax; check the manual that corresponds to your MySQL server "
            "version",
            "160519  7:58:32 [ERROR] Aborting"},
           {{.cause = LogCause::OtherError,
             .line = "ERROR: 1064  You have an error in your SQL syntax; check the manual that corresponds to your "
                     "MySQL server version"}}},
          {"at most a few of them, the first ones",
           {"161213  4:32:08 [ERROR] one", "161213  4:32:08 [ERROR] two", "161213  4:32:08 [ERROR] three",
            "161213  4:32:08 [ERROR] four", "161213  4:32:08 [ERROR] Aborting"},
           {{.cause = LogCause::OtherError, .line = "161213  4:32:08 [ERROR] one"},
            {.cause = LogCause::OtherError, .line = "161213  4:32:08 [ERROR] two"},
            {.cause = LogCause::OtherError, .line = "161213  4:32:08 [ERROR] three"}}},
          {"after the causes",
           {"161213  4:32:08 [ERROR] Can't open the mysql.plugin table. Please run mysql_upgrade to create it.",
            "161213  4:32:08 [ERROR] Can't change dir to 'C:\\x\\' (Errcode: 2)"},
           {{.cause = LogCause::DataDirMissing,
             .line = "161213  4:32:08 [ERROR] Can't change dir to 'C:\\x\\' (Errcode: 2)",
             .file = "C:\\x\\",
             .osError = 2},
            {.cause = LogCause::OtherError,
             .line = "161213  4:32:08 [ERROR] Can't open the mysql.plugin table. Please run mysql_upgrade to create "
                     "it."}}},
      });
}

TEST(RecogniseLog, MostDecisiveFirstAndOnlyTheLastRunCounts) {
  // An older run failed for a port, a good run was stopped, the last start
  // fails on a directive; the syntax error is written without a stamp.
  const Lines log = {
      kApacheBindV4,
      kNoListeningSockets,
      "[Sun Dec 13 04:00:00.000001 2026] [mpm_winnt:notice] [pid 120:tid 220] AH00455: Apache/2.4.39 (Win64) "
      "configured -- resuming normal operations",
      "[Sun Dec 13 04:30:01.000001 2026] [mpm_winnt:notice] [pid 121:tid 320] AH00364: Child: All worker threads have "
      "exited.",
      "[Sun Dec 13 04:30:01.000002 2026] [mpm_winnt:notice] [pid 120:tid 220] AH00430: Parent: Child process 121 "
      "exited successfully.",
      "AH00526: Syntax error on line 52 of C:/vemtra/apache/conf/httpd.conf:",
      kInvalidCommand,
  };
  const LogFinding syntax{.cause = LogCause::ConfigSyntax,
                          .line = log[5],
                          .extraLine = kInvalidCommand,
                          .file = "C:/vemtra/apache/conf/httpd.conf",
                          .fileLine = 52};
  const LogFinding port{.cause = LogCause::PortInUse, .line = kApacheBindV4, .address = "0.0.0.0", .port = 80,
                        .osError = 10048};
  EXPECT_EQ(RecogniseLog(log, kApacheLogDialect), (Findings{port, syntax}));

  EXPECT_EQ(RecogniseLog(LinesOfLastRun(log, kApacheLogDialect, 200), kApacheLogDialect), Findings{syntax});
  const auto since = LinesSince(log, kApacheLogDialect, LogTime{2026, 12, 13, 4, 31, 0, 0, std::nullopt});
  ASSERT_TRUE(since.has_value());
  EXPECT_EQ(RecogniseLog(*since, kApacheLogDialect), Findings{syntax});

  // The syntax error comes before the port error in the log; the port is more decisive.
  EXPECT_EQ(RecogniseLog({log[5], log[6], kApacheBindV4}, kApacheLogDialect), (Findings{port, syntax}));
}

}  // namespace
