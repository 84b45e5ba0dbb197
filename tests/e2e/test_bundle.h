// A bundle tree of the fixture's fake servers for one scenario: laid out
// when made (over whatever an earlier run left), removed when it goes,
// after the bundle's services, which run from it. Scenarios stage faults
// by rewriting the servers' files (httpd.conf, my.ini, any file they
// include), removing folders or the DLL of an httpd.exe that needs one, and
// read what the servers then wrote into their error logs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/bundle/bundle_tree.h"
#include "fixtures/bundle/fault_switches.h"
#include "fixtures/bundle/run_log.h"
#include "fixtures/bundle/server_profiles.h"
#include "console_program.h"

namespace e2e {

// What becomes of the old tree when a bundle is moved.
enum class OldTree { Removed, Kept };

class TestBundle {
 public:
  TestBundle(std::string root, bundle::BundleContents contents);
  ~TestBundle();
  TestBundle(const TestBundle&) = delete;
  TestBundle& operator=(const TestBundle&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Root() const { return root_; }
  bundle::Generation Generation() const { return contents_.generation; }

  std::string ApacheDir() const { return bundle::ApacheDirOf(root_, contents_.generation); }
  std::string MySqlDir(const std::string& version = bundle::kDefaultMySqlVersion) const {
    return bundle::MySqlDirOf(root_, contents_.generation, version);
  }
  std::string Httpd() const { return bundle::HttpdPathIn(ApacheDir()); }
  std::string Mysqld() const { return bundle::MysqldPathIn(MySqlDir()); }

  std::vector<bundle::RunRecord> Runs(const std::string& program) const;
  bool SetFaults(const std::string& program, const bundle::FaultSwitches& switches) const;

  // The servers' files as the bundle was laid out with them.
  std::string HttpdConf() const { return bundle::HttpdConfPathIn(ApacheDir()); }
  std::string MyIni(const std::string& version = bundle::kDefaultMySqlVersion) const {
    return bundle::MyIniPathIn(MySqlDir(version));
  }
  std::string MySqlDataDir(const std::string& version = bundle::kDefaultMySqlVersion) const {
    return bundle::MySqlDataDirIn(MySqlDir(version));
  }
  // vemtradep.dll beside the httpd.exe that needs it (contents.httpdNeedsDll).
  std::string HttpdDll() const { return bundle::DependencyDllPathIn(ApacheDir()); }
  // Where the bundle's configuration makes the servers log: Apache's
  // logs\error.log, MySQL's log-error file beside its my.ini.
  std::string ApacheErrorLog() const { return bundle::ApacheErrorLogPathIn(ApacheDir()); }
  std::string MySqlErrorLog(const std::string& version = bundle::kDefaultMySqlVersion) const {
    return bundle::MySqlErrorLogPathIn(MySqlDir(version));
  }

  // Staging: each adds a test failure and gives false (or nothing) when
  // the file cannot be read or written. Texts are written as given (give
  // CRLF line ends, as the servers' own files have them).
  // The whole file replaced by `text`.
  bool WriteText(const std::string& path, const std::string& text) const;
  // `line` added as the file's last line; its 1-based number.
  std::optional<int> AppendLine(const std::string& path, const std::string& line) const;
  // The first line that is exactly `oldLine` replaced by `newLine`; its
  // 1-based number, nothing (and a failure) when no line is `oldLine`.
  std::optional<int> ReplaceLine(const std::string& path, const std::string& oldLine, const std::string& newLine) const;

  // The lines of a log (or any text file) without their line ends; none
  // when it does not exist.
  std::vector<std::string> LogLines(const std::string& path) const;
  std::vector<std::string> ApacheErrorLogLines() const { return LogLines(ApacheErrorLog()); }
  std::vector<std::string> MySqlErrorLogLines() const { return LogLines(MySqlErrorLog()); }

  // --- The causes the tool repairs, staged as they arise -----------------
  // Each adds a test failure and gives false (or nothing) when it cannot
  // stage its cause. Another program holding a server's port is a
  // PortHolder (port_holder.h).

  // The bundle moved to `newRoot` as a user moves its folder after its
  // configuration was written: the whole tree copied byte for byte, so that
  // httpd.conf and my.ini still name the old root, and the old tree removed
  // or kept. From then on Root() and every path above are under the new
  // root; both trees are removed when the bundle goes.
  bool MoveTo(const std::string& newRoot, OldTree oldTree);
  // The root the bundle was laid out at (its configuration's root).
  const std::string& OldRoot() const { return oldRoot_; }

  // The file saved again as Notepad saves it as "UTF-8": a byte order mark,
  // then its text (in the ANSI code page, as the servers' files are)
  // converted to UTF-8, so that a path in Chinese no longer reads as it did.
  bool SaveAsUtf8WithBom(const std::string& path) const;

  // An option line added to my.ini's [mysqld] group (the file's last
  // group); its line number.
  std::optional<int> AddMySqlOption(const std::string& line) const { return AppendLine(MyIni(), line); }
  // "innodb_data_file_path=VALUE" added to my.ini (it sets none by
  // default, so that ibdata1:12M:autoextend holds); its line number.
  std::optional<int> SetInnoDbDataFilePath(const std::string& value) const {
    return AddMySqlOption("innodb_data_file_path=" + value);
  }
  // InnoDB's system data file in the data folder, and its size set (the new
  // bytes unwritten).
  std::string Ibdata1() const { return bundle::Ibdata1PathIn(MySqlDir()); }
  bool ResizeIbdata1(uint64_t bytes) const;

  // The bundle's own mysqld.exe started outside the service, as a user
  // starts it from a command prompt (by default "mysqld.exe --console"),
  // once it runs: ready for connections, holding its port and InnoDB's
  // files until the program returned goes (it is killed then). Nothing
  // when it did not come up; what it wrote is in the failure.
  std::unique_ptr<StartedConsoleProgram> StartOwnMysqld(const std::vector<std::string>& arguments = {"--console"}) const;

  // The server's service registered as its installer registers it, but
  // for `program` (another bundle's folder, say): "\"PROGRAM\" ARGUMENTS".
  bool RegisterServiceTo(const bundle::ServerProfile& profile, const std::string& program) const;
  // The server's service registered for this bundle's program without the
  // quotes around its path: "C:\web dir\...\httpd.exe -k runservice",
  // which the manager reads up to each blank in turn ("C:\web.exe" first).
  bool RegisterServiceUnquoted(const bundle::ServerProfile& profile) const;
  // The bundle's program of the server.
  std::string ProgramOf(const bundle::ServerProfile& profile) const {
    return profile.server == bundle::Server::Apache ? Httpd() : Mysqld();
  }

 private:
  std::string root_;
  std::string oldRoot_;
  bundle::BundleContents contents_;
  bool ok_ = false;
};

// The service's start type set (2 automatic, 3 on demand, 4 disabled), as
// a user sets it in the services console; false (and a failure) when it
// cannot be changed.
bool SetStartType(const std::string& service, uint32_t startType);

// The registered binary path the fixture's installer writes for a program.
std::string ExpectedBinaryPath(const std::string& program, const char* serviceArguments);

}  // namespace e2e
