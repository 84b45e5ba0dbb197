// Changing files and ending processes on the real Windows calls, run under
// Wine: the faults the simulator is told of (sim_files.h) made for real: a
// read-only file, a file another handle holds without sharing, a missing
// folder. Literals are GBK bytes, the ANSI code page of the test prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/kernel_handle.h"
#include "support/file_writes.h"
#include "support/files.h"
#include "support/processes.h"
#include "wine_test_support.h"
#include "selected_tests.h"

namespace {

using wine_test::ScratchFolder;

const std::string kOldBytes = "[mysqld]\r\nport=3306\r\n";

// The names in the folder, to see that no copy was left beside the file.
std::vector<Text> Names(const ScratchFolder& scratch) { return FolderEntries(scratch.Path(), "*"); }

TEST(ReplaceFileContents, LeavesExactlyTheNewBytesAndKeepsTheFileHidden) {
  ScratchFolder scratch;
  const std::string file = scratch / "配置.ini";
  ASSERT_TRUE(WriteNewFile(file, kOldBytes));
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::string newBytes("port=3307\r\n\0end", 15);
  ASSERT_TRUE(ReplaceFileContents(file, newBytes));
  EXPECT_EQ(wine_test::ReadWholeFile(file), newBytes);
  EXPECT_TRUE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(scratch), std::vector<Text>{"配置.ini"});
}

enum class Change { Replace, WriteNew, Append, Remove };

CallResult Apply(Change change, const std::string& path) {
  switch (change) {
    case Change::Replace:
      return ReplaceFileContents(path, "port=8080\r\n");
    case Change::WriteNew:
      return WriteNewFile(path, "port=8080\r\n");
    case Change::Append:
      return AppendToFile(path, "port=8080\r\n");
    case Change::Remove:
      return RemoveFile(path);
  }
  return CallResult();
}

// Holds the file open as a program that shares nothing does, until it goes.
win32::KernelHandle HoldWithoutSharing(const std::string& path) {
  return win32::KernelHandle(
      CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(FileWrites, EachFaultFailsWithTheSystemsCodeAndChangesNothing) {
  struct Case {
    const char* fault;
    Change change;
    const char* name;  // under the scratch folder
    uint32_t error;
  } cases[] = {
      {"read-only", Change::Replace, "my.ini", 5},
      {"read-only", Change::Append, "my.ini", 5},
      {"read-only", Change::Remove, "my.ini", 5},
      {"held open", Change::Replace, "my.ini", 32},
      {"held open", Change::Append, "my.ini", 32},
      {"held open", Change::Remove, "my.ini", 32},
      {"none", Change::WriteNew, "MY.INI", 80},
      {"none", Change::Replace, "missing.ini", 2},
      {"none", Change::Remove, "missing.ini", 2},
      {"none", Change::Replace, "missing\\my.ini", 3},
      {"none", Change::WriteNew, "missing\\my.ini", 3},
      {"none", Change::Append, "missing\\my.ini", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.name + " " + std::to_string(static_cast<int>(c.change)));
    ScratchFolder scratch;
    const std::string file = scratch / "my.ini";
    ASSERT_TRUE(WriteNewFile(file, kOldBytes));
    win32::KernelHandle holder;
    if (c.fault == std::string("read-only")) SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
    if (c.fault == std::string("held open")) holder = HoldWithoutSharing(file);

    const CallResult result = Apply(c.change, scratch / c.name);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Error(), c.error);
    holder.Reset();
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(wine_test::ReadWholeFile(file), kOldBytes);
    EXPECT_EQ(Names(scratch), std::vector<Text>{"my.ini"});
  }
}

TEST(FileWrites, AppendAddsAtTheEndAndRemoveTakesTheFileAway) {
  ScratchFolder scratch;
  const std::string log = scratch / "changes.log";
  ASSERT_TRUE(AppendToFile(log, "one\r\n"));
  ASSERT_TRUE(AppendToFile(log, "two\r\n"));
  EXPECT_EQ(wine_test::ReadWholeFile(log), "one\r\ntwo\r\n");
  ASSERT_TRUE(RemoveFile(log));
  EXPECT_FALSE(wine_test::FileExists(log));
}

TEST(ReadWholeFile, GivesTheBytesOrTheSystemsReason) {
  ScratchFolder scratch;
  const std::string file = scratch / "my.ini";
  const std::string held = scratch / "held.log";
  ASSERT_TRUE(WriteNewFile(file, kOldBytes));
  ASSERT_TRUE(WriteNewFile(held, "held"));
  win32::KernelHandle holder = HoldWithoutSharing(held);
  // Another program writing the file meanwhile does not keep it from being read.
  win32::KernelHandle writer(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  struct Case {
    std::string path;
    size_t maxBytes;
    std::optional<Text> bytes;
    uint32_t error;
  } cases[] = {
      {file, kOldBytes.size(), kOldBytes, 0},
      {file, kOldBytes.size() - 1, std::nullopt, 0},
      {scratch / "missing.ini", 100, std::nullopt, 2},
      {scratch / "missing\\my.ini", 100, std::nullopt, 3},
      {held, 100, std::nullopt, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.maxBytes));
    CallResult why = CallResult::Failure(999);
    EXPECT_EQ(ReadWholeFile(c.path, c.maxBytes, &why), c.bytes);
    EXPECT_EQ(static_cast<bool>(why), c.bytes.has_value());
    EXPECT_EQ(why.Error(), c.error);
  }
}

TEST(EndProcess, EndsAListedProcessAndFailsForAnUnknownOne) {
  std::string commandLine = "\"" + wine_test::ProgramFolder() + "\\sleep_and_report.exe\" 60000";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &started));
  win32::KernelHandle process(started.hProcess);
  win32::KernelHandle thread(started.hThread);

  const std::vector<RunningProcess> running = RunningProcesses();
  auto listed = std::find_if(running.begin(), running.end(),
                             [&](const RunningProcess& p) { return p.id == started.dwProcessId; });
  ASSERT_NE(listed, running.end());
  EXPECT_TRUE(EndsWith(ToLower(listed->program), "sleep_and_report.exe")) << listed->program;

  ASSERT_TRUE(EndProcess(started.dwProcessId, 10000));
  EXPECT_EQ(WaitForSingleObject(process.Get(), 0), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Get(), &exitCode);
  EXPECT_EQ(exitCode, 1u);

  const CallResult unknown = EndProcess(0xFFFFFFF0u, 1000);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(unknown.Error(), static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RunSelectedTests();
}
