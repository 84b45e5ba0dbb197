// A bundle tree of the fixture's fake servers for one scenario: laid out
// when made (over whatever an earlier run left), removed when it goes,
// after the bundle's services, which run from it. Scenarios stage faults
// by rewriting the servers' files (httpd.conf, my.ini, any file they
// include), removing folders or the DLL of an httpd.exe that needs one, and
// read what the servers then wrote into their error logs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fixtures/bundle/bundle_tree.h"
#include "fixtures/bundle/fault_switches.h"
#include "fixtures/bundle/run_log.h"

namespace e2e {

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

 private:
  std::string root_;
  bundle::BundleContents contents_;
  bool ok_ = false;
};

// The registered binary path the fixture's installer writes for a program.
std::string ExpectedBinaryPath(const std::string& program, const char* serviceArguments);

}  // namespace e2e
