// Changing files through the seam on the simulated file system: a replace
// leaves exactly the new bytes and no copy beside the file; every fault
// fails with the system's code and leaves the file as it was. Literals are
// GBK bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "simulated_machine.h"
#include "platform/sim/sim_files.h"
#include "support/file_writes.h"
#include "support/files.h"

namespace {

using namespace std::string_literals;

const Text kFolder = "C:\\配置";
const Text kFile = "C:\\配置\\my.ini";
const Text kOldBytes = "[mysqld]\r\nport=3306\r\n";

class FileWrites : public SimulatedMachine {
 protected:
  void SetUp() override {
    SimulatedMachine::SetUp();
    sim::CreateDirectories(kFolder);
    sim::CreateFile(kFile, kOldBytes);
  }

  // The file's bytes as they lie on the host, read past every fault.
  std::string HostBytes() const {
    std::ifstream in(root_ / "C" / sim::GbkToUtf8("配置") / "my.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(FileWrites, ReplaceLeavesExactlyTheNewBytesUnderTheFileOwnName) {
  const Text newBytes = "[mysqld]\r\nport=3307\r\n# 端口\0end"s;
  sim::CreateFile(kFile + Text(kReplacementSuffix), "left by a run that was cut off");
  ASSERT_EQ(sim::LeftoverReplacementCopies(), std::vector<Text>{"C:\\配置\\my.ini.vemtra-new"});
  ASSERT_TRUE(ReplaceFileContents("c:/配置/MY.INI", newBytes));
  EXPECT_EQ(HostBytes(), newBytes);
  EXPECT_EQ(FolderEntries(kFolder, "*"), std::vector<Text>{"my.ini"});  // no second name, no copy
  EXPECT_TRUE(sim::LeftoverReplacementCopies().empty());

  ASSERT_TRUE(ReplaceFileContents(kFile, ""));
  EXPECT_EQ(FileSize(kFile), 0u);
}

enum class Change { Replace, WriteNew, Append, Remove };

CallResult Apply(Change change, const Text& path) {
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

struct FaultCase {
  const char* name;
  std::function<void()> inject;
  Change change;
  Text path;
  uint32_t error;
};

TEST_F(FileWrites, EachFaultFailsWithItsCodeAndChangesNothing) {
  const auto readOnly = [] { sim::SetReadOnly(kFile, true); };
  const auto heldOpen = [] { sim::HoldFileOpen("c:\\配置\\MY.ini", true); };
  const auto diskFull = [] { sim::SetFreeBytes(10); };  // the new bytes are 11
  const auto failingWrite = [] { sim::FailNextFileWrite(1117); };
  const auto none = [] {};
  const FaultCase cases[] = {
      {"read-only", readOnly, Change::Replace, kFile, 5},
      {"read-only", readOnly, Change::Append, kFile, 5},
      {"read-only", readOnly, Change::Remove, kFile, 5},
      {"held open", heldOpen, Change::Replace, kFile, 32},
      {"held open", heldOpen, Change::Append, kFile, 32},
      {"held open", heldOpen, Change::Remove, kFile, 32},
      {"disk full", diskFull, Change::Replace, kFile, 112},
      {"disk full", diskFull, Change::Append, kFile, 112},
      {"disk full", diskFull, Change::WriteNew, kFolder + "\\new.ini", 112},
      {"failing write", failingWrite, Change::Replace, kFile, 1117},
      {"failing write", failingWrite, Change::Append, kFile, 1117},
      {"failing write", failingWrite, Change::Remove, kFile, 1117},
      {"failing write", failingWrite, Change::WriteNew, kFolder + "\\new.ini", 1117},
      {"existing file", none, Change::WriteNew, "C:\\配置\\MY.INI", 80},
      {"a folder", none, Change::Replace, kFolder, 5},
      {"a folder", none, Change::Remove, kFolder, 5},
      {"missing file", none, Change::Replace, kFolder + "\\missing.ini", 2},
      {"missing file", none, Change::Remove, kFolder + "\\missing.ini", 2},
      {"missing folder", none, Change::Replace, "C:\\missing\\my.ini", 3},
      {"missing folder", none, Change::WriteNew, "C:\\missing\\my.ini", 3},
      {"missing folder", none, Change::Append, "C:\\missing\\my.ini", 3},
      {"missing folder", none, Change::Remove, "C:\\missing\\my.ini", 3},
      {"unmapped drive", none, Change::WriteNew, "Q:\\my.ini", 3},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.change)));
    sim::UnmapAllDrives();  // forgets the faults of the case before
    sim::MapDrive('C', root_ / "C");
    sim::CreateFile(kFile, kOldBytes);
    c.inject();

    const CallResult result = Apply(c.change, c.path);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Error(), c.error);
    EXPECT_EQ(HostBytes(), kOldBytes);
    EXPECT_EQ(FolderEntries(kFolder, "*"), std::vector<Text>{"my.ini"});
    EXPECT_TRUE(sim::LeftoverReplacementCopies().empty());
  }
}

TEST_F(FileWrites, ReadOnlyFileCanStillBeRead) {
  sim::SetReadOnly(kFile, true);
  EXPECT_EQ(ReadWholeFile(kFile, 100), kOldBytes);
  EXPECT_EQ(ReadFilePart(kFile, 0, 8), "[mysqld]");
  sim::SetReadOnly(kFile, false);
  EXPECT_TRUE(AppendToFile(kFile, "x"));
}

TEST_F(FileWrites, AFailingWriteFailsOnlyTheNextChange) {
  sim::FailNextFileWrite(5);
  EXPECT_EQ(AppendToFile(kFile, "a").Error(), 5u);
  EXPECT_TRUE(AppendToFile(kFile, "b"));
  EXPECT_EQ(HostBytes(), kOldBytes + "b");
}

TEST_F(FileWrites, WritesTakeFreeBytesAndRemovalsGiveThemBack) {
  sim::SetFreeBytes(11);
  ASSERT_TRUE(ReplaceFileContents(kFile, "0123456789A"));  // needs all 11, frees the old bytes
  EXPECT_EQ(sim::FreeBytes(), kOldBytes.size());
  EXPECT_EQ(AppendToFile(kFile, Text(kOldBytes.size() + 1, 'x')).Error(), 112u);
  ASSERT_TRUE(AppendToFile(kFile, Text(kOldBytes.size(), 'x')));
  EXPECT_EQ(sim::FreeBytes(), 0u);
  EXPECT_TRUE(WriteNewFile(kFolder + "\\empty.txt", ""));  // needs no room
  ASSERT_TRUE(RemoveFile(kFile));
  EXPECT_EQ(sim::FreeBytes(), 11u + kOldBytes.size());
}

TEST_F(FileWrites, WriteNewFileCreatesOnlyWhereNoneIs) {
  const Text path = kFolder + "\\新.ini";
  ASSERT_TRUE(WriteNewFile(path, "a=1\r\n"));
  EXPECT_EQ(ReadWholeFile(path, 100), "a=1\r\n");
  const CallResult again = WriteNewFile(path, "b=2\r\n");
  EXPECT_EQ(again.Error(), 80u);
  EXPECT_FALSE(again);
  EXPECT_EQ(ReadWholeFile(path, 100), "a=1\r\n");
}

TEST_F(FileWrites, AppendAddsAtTheEndAndCreatesAMissingFile) {
  ASSERT_TRUE(AppendToFile(kFile, "bind-address=127.0.0.1\r\n"));
  EXPECT_EQ(HostBytes(), kOldBytes + "bind-address=127.0.0.1\r\n");
  const Text log = kFolder + "\\changes.log";
  ASSERT_TRUE(AppendToFile(log, "one\r\n"));
  ASSERT_TRUE(AppendToFile(log, "two\r\n"));
  EXPECT_EQ(ReadWholeFile(log, 100), "one\r\ntwo\r\n");
}

TEST_F(FileWrites, RemoveTakesAwayTheFile) {
  ASSERT_TRUE(RemoveFile("C:\\配置\\MY.INI"));
  EXPECT_FALSE(IsFile(kFile));
  EXPECT_EQ(RemoveFile(kFile).Error(), 2u);
}

struct ReadCase {
  const char* name;
  Text path;
  size_t maxBytes;
  std::optional<Text> bytes;
  uint32_t error;  // when no bytes
};

TEST_F(FileWrites, ReadWholeFileGivesTheBytesOrTheSystemsReason) {
  sim::CreateFile(kFolder + "\\held.log", "held");
  sim::HoldFileOpen(kFolder + "\\held.log", true);
  const ReadCase cases[] = {
      {"whole file", kFile, kOldBytes.size(), kOldBytes, 0},
      {"larger than asked for", kFile, kOldBytes.size() - 1, std::nullopt, 0},
      {"missing file", kFolder + "\\missing.ini", 100, std::nullopt, 2},
      {"missing folder", "C:\\missing\\my.ini", 100, std::nullopt, 3},
      {"a folder", kFolder, 100, std::nullopt, 5},
      {"held open", kFolder + "\\HELD.log", 100, std::nullopt, 32},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallResult why = CallResult::Failure(999);
    EXPECT_EQ(ReadWholeFile(c.path, c.maxBytes, &why), c.bytes);
    EXPECT_EQ(static_cast<bool>(why), c.bytes.has_value());
    EXPECT_EQ(why.Error(), c.error);
  }
}

TEST_F(FileWrites, AFileHeldOpenCannotBeReadInPartsButIsStillSeen) {
  sim::HoldFileOpen(kFile, true);
  EXPECT_EQ(ReadFilePart(kFile, 0, 4), std::nullopt);
  EXPECT_TRUE(IsFile(kFile));
  EXPECT_EQ(FileSize(kFile), kOldBytes.size());
  sim::HoldFileOpen(kFile, false);
  EXPECT_EQ(ReadFilePart(kFile, 0, 8), "[mysqld]");
}

TEST_F(FileWrites, ResettingTheSystemForgetsEveryFault) {
  sim::SetReadOnly(kFile, true);
  sim::HoldFileOpen(kFile, true);
  sim::SetFreeBytes(0);
  sim::FailNextFileWrite(5);
  sim::ResetSystem();
  sim::MapDrive('C', root_ / "C");
  EXPECT_EQ(sim::FreeBytes(), std::nullopt);
  EXPECT_TRUE(ReplaceFileContents(kFile, "port=1\r\n"));
  EXPECT_EQ(HostBytes(), "port=1\r\n");
}

}  // namespace
