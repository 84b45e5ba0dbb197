// Reading files through the seam: parts, sizes, folder listings with
// wildcards, on the simulated file system. Literals are GBK bytes.
#include <gtest/gtest.h>

#include "simulated_machine.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_machine.h"
#include "servers/server_files.h"
#include "support/files.h"
#include "support/machine.h"
#include "support/system.h"

namespace {

struct WildcardCase {
  Text name, pattern;
  bool matches;
};

TEST(MatchesWildcard, StarsQuestionMarksAndCase) {
  const WildcardCase cases[] = {
      {"httpd-ssl.conf", "*.conf", true},
      {"httpd-ssl.conf", "*.CONF", true},
      {"httpd-ssl.conf.bak", "*.conf", false},
      {"a.conf", "?.conf", true},
      {"ab.conf", "?.conf", false},
      {"", "*", true},
      {"", "?", false},
      {"x", "", false},
      {"mysql.ini", "*.ini", true},
      {"前.ini", "?.ini", true},  // ? takes a whole double-byte character
      {"前.ini", "??.ini", false},
      {"aXbXc", "a*b*c", true},
      {"abcbd", "a*bd", true},
      {"ab", "a**b*", true},
  };
  for (const WildcardCase& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST_F(SimulatedMachine, FilePartsSizesAndFolderEntries) {
  sim::CreateDirectories("C:\\conf\\extra");
  sim::CreateFile("C:\\conf\\extra\\B.conf", "bbb");
  sim::CreateFile("C:\\conf\\extra\\a.conf", "0123456789");
  sim::CreateFile("C:\\conf\\extra\\c.txt", "");
  sim::CreateDirectories("C:\\conf\\extra\\d.conf");

  EXPECT_EQ(ReadFilePart("C:\\conf\\extra\\A.CONF", 0, 4), "0123");
  EXPECT_EQ(ReadFilePart("C:\\conf\\extra\\a.conf", 7, 100), "789");
  EXPECT_EQ(ReadFilePart("C:\\conf\\extra\\a.conf", 10, 5), "");
  EXPECT_EQ(ReadFilePart("C:\\conf\\extra\\a.conf", 99, 5), "");
  EXPECT_EQ(ReadFilePart("C:\\conf\\extra\\missing.conf", 0, 5), std::nullopt);
  EXPECT_EQ(ReadFilePart("C:\\conf\\extra", 0, 5), std::nullopt);  // a folder is no file

  EXPECT_EQ(FileSize("c:/conf/extra/a.conf"), 10u);
  EXPECT_EQ(FileSize("C:\\conf\\extra\\c.txt"), 0u);
  EXPECT_EQ(FileSize("C:\\conf\\extra\\d.conf"), std::nullopt);

  EXPECT_EQ(FolderEntries("C:\\conf\\extra", "*.conf"), (std::vector<Text>{"a.conf", "B.conf", "d.conf"}));
  EXPECT_EQ(FolderEntries("C:\\conf\\extra\\", "*"), (std::vector<Text>{"a.conf", "B.conf", "c.txt", "d.conf"}));
  EXPECT_TRUE(FolderEntries("C:\\conf\\missing", "*").empty());
}

}  // namespace

namespace {

struct ResolveCase {
  Text folder, path, resolved;
};

TEST(ResolveWindowsPath, AbsoluteOrUnderTheFolder) {
  const ResolveCase cases[] = {
      {"C:\\Apache24", "conf/extra/httpd-ssl.conf", "C:\\Apache24\\conf\\extra\\httpd-ssl.conf"},
      {"C:/Apache24/", "logs\\error.log", "C:\\Apache24\\logs\\error.log"},
      {"C:\\Apache24", "D:/www", "D:\\www"},
      {"C:\\Apache24", "\\\\host\\share\\x", "\\\\host\\share\\x"},
      {"C:\\Apache24", "/www", "\\www"},
      {"C:\\Apache24", "C:www", "C:\\Apache24\\C:www"},  // a drive without a separator is no absolute path
      {"", "conf", "conf"},
      {"C:\\x", "", "C:\\x"},
      {"C:\\運", "a", "C:\\運\\a"},  // 運's trail byte is no separator
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(ResolveWindowsPath(c.folder, c.path), c.resolved) << c.folder << " + " << c.path;
}

struct PortCase {
  Text text;
  std::optional<uint16_t> whole, leading;
};

// The one reading of a port number: Apache's Listen, MySQL's port, and a
// port inside a log line.
TEST(PortNumber, FiveDigitsAtMost65535) {
  const PortCase cases[] = {
      {"80", 80, 80},
      {"0", 0, 0},
      {"00080", 80, 80},
      {"65535", 65535, 65535},
      {"65536", std::nullopt, std::nullopt},
      {"123456", std::nullopt, std::nullopt},
      {"8080.", std::nullopt, 8080},
      {"3306 (TCP)", std::nullopt, 3306},
      {"", std::nullopt, std::nullopt},
      {" 80", std::nullopt, std::nullopt},
      {"+80", std::nullopt, std::nullopt},
      {"33o6", std::nullopt, 33},
  };
  for (const PortCase& c : cases) {
    EXPECT_EQ(PortNumber(c.text), c.whole) << c.text;
    EXPECT_EQ(PortNumber(c.text, PortText::Leading), c.leading) << c.text;
  }
}

}  // namespace

namespace {

// The simulated machine expands and captures the way the Wine tests show
// the real system does (tests/wine/system_win32_test.cpp).
TEST_F(SimulatedMachine, EnvironmentCapturedRunsAndEvents) {
  sim::SetEnvironmentVariable("Vemtra_Test_Part", "abc");
  EXPECT_EQ(ExpandEnvironment("C:\\%VEMTRA_TEST_PART%\\%VEMTRA_UNDEFINED%\\x"), "C:\\abc\\%VEMTRA_UNDEFINED%\\x");
  EXPECT_EQ(ExpandEnvironment("100%% %VEMTRA_TEST_PART%"), "100%% abc");
  EXPECT_EQ(ExpandEnvironment("%PATH%x"), "%PATH%x");

  bool installerRan = false;
  sim::RegisterProgram("C:\\a\\httpd.exe", [&](const Text&) { installerRan = true; }, 200);
  const uint64_t before = sim::Now();
  ProgramRun run = RunCaptured("\"C:\\a\\httpd.exe\" -t", 5000, 10);
  EXPECT_TRUE(run.started && run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(installerRan);  // it only reads: no program's action, no time
  EXPECT_EQ(sim::Now(), before);
  sim::SetProgramOutput("C:\\a\\httpd.exe", 1, "AH00526: Syntax error on line 3\n");
  run = RunCaptured("\"C:\\a\\httpd.exe\" -t", 5000, 10);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.output, "AH00526: S");
  const ProgramRun missing = RunCaptured("C:\\missing.exe", 100, 100);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.startError, 2u);

  sim::AddEvent(EventLogName::System, {100, 7000, 1, "Service Control Manager", {"Apache2.4", "x"}});
  sim::AddEvent(EventLogName::System, {200, 7036, 4, "Service Control Manager", {"MySQL", "y"}});
  const std::vector<EventRecord> newest = RecentEvents(EventLogName::System, 1);
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].eventId, 7036u);
  EXPECT_TRUE(RecentEvents(EventLogName::Application, 5).empty());
}

}  // namespace
