// Reading a program's PE headers: images written field by field in the
// test, broken ones, and two small programs of the MinGW linkers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/sim_files.h"
#include "pe_builder.h"
#include "servers/program_image.h"
#include "simulated_machine.h"

namespace {

using namespace pe_test;

// A reader over bytes in memory.
ByteReader ReaderOver(const Text& bytes) {
  return [&bytes](uint64_t offset, size_t length) -> std::optional<Text> {
    if (offset >= bytes.size()) return Text();
    return bytes.substr(static_cast<size_t>(offset), length);
  };
}

ProgramImage Parse(const Text& bytes) { return ParseProgramImage(ReaderOver(bytes), bytes.size()); }

// Whether `part` is `whole` with some elements left out.
bool IsSubsequence(const std::vector<Text>& part, const std::vector<Text>& whole) {
  size_t at = 0;
  for (const Text& element : part) {
    while (at < whole.size() && whole[at] != element) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// --- Well-formed images ----------------------------------------------------

struct WellFormedCase {
  const char* what;
  TestImage image;
  std::vector<Text> imports;
};

TestImage WithMachine(TestImage image, uint16_t machine, bool pe32Plus, bool dll = false, uint16_t subsystem = 3) {
  image.machine = machine;
  image.pe32Plus = pe32Plus;
  image.dll = dll;
  image.subsystem = subsystem;
  return image;
}

// Descriptors in one section at 0x2000, the names in the next.
TestImage NamesInSecondSection(const std::vector<Text>& names, uint32_t namesRva = 0x3000) {
  std::vector<uint32_t> nameRvas;
  const Text nameTable = Names(namesRva, names, nameRvas);
  TestImage image;
  image.sections = {{0x2000, ImportDescriptors(nameRvas)}, {namesRva, nameTable}};
  image.importRva = 0x2000;
  return image;
}

// The descriptors end the section's data; its zero-filled rest in memory
// ends the table.
TestImage TerminatorInZeroFill(const std::vector<Text>& names) {
  std::vector<uint32_t> nameRvas;
  const Text nameTable = Names(0x2000, names, nameRvas);
  TestImage image;
  image.sections = {{0x2000, nameTable}, {0x3000, ImportDescriptors(nameRvas, false), 0x1000}};
  image.importRva = 0x3000;
  return image;
}

// The import table inside the headers, which the loader maps at RVA 0.
TestImage ImportsInHeaders(const std::vector<Text>& names) {
  std::vector<uint32_t> nameRvas;
  const uint32_t namesRva = static_cast<uint32_t>(kHeaderExtraOffset + (names.size() + 1) * 20);
  const Text nameTable = Names(namesRva, names, nameRvas);
  TestImage image;
  image.headerExtra = ImportDescriptors(nameRvas) + nameTable;
  image.sections = {{0x1000, Text(0x10, '\xC3')}};
  image.importRva = kHeaderExtraOffset;
  return image;
}

TEST(ParseProgramImage, WellFormedImages) {
  const std::vector<Text> serverImports = {"libapr-1.dll", "libhttpd.dll", "KERNEL32.dll", "VCRUNTIME140.dll",
                                           "api-ms-win-crt-runtime-l1-1-0.dll"};
  TestImage noImports;
  noImports.sections = {{0x1000, Text(0x40, '\xC3')}};
  TestImage withoutSections;
  const WellFormedCase cases[] = {
      {"32-bit, no import directory", noImports, {}},
      {"no sections at all", withoutSections, {}},
      {"32-bit, one import", ImageImporting({"KERNEL32.dll"}), {"KERNEL32.dll"}},
      {"64-bit, several imports", WithMachine(ImageImporting(serverImports), kMachineAmd64, true), serverImports},
      {"arm64, names in a second section", WithMachine(NamesInSecondSection(serverImports), kMachineArm64, true),
       serverImports},
      {"32-bit DLL", WithMachine(ImageImporting({"MSVCR100.dll"}), kMachineI386, false, true, 2), {"MSVCR100.dll"}},
      {"a name of the longest length", ImageImporting({Text(255, 'n') + ".dll"}), {Text(255, 'n') + ".dll"}},
      {"a name repeated in other letter case",
       ImageImporting({"KERNEL32.dll", "Ws2_32.dll", "kernel32.DLL", "WS2_32.DLL", "msvcr110.dll"}),
       {"KERNEL32.dll", "Ws2_32.dll", "msvcr110.dll"}},
      {"table ended by the zero-filled rest of its section", TerminatorInZeroFill({"a.dll", "b.dll"}),
       {"a.dll", "b.dll"}},
      {"table inside the headers", ImportsInHeaders({"MSVCP140.dll", "VCRUNTIME140_1.dll"}),
       {"MSVCP140.dll", "VCRUNTIME140_1.dll"}},
  };
  for (const WellFormedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramImage image = Parse(Build(c.image).bytes);
    EXPECT_EQ(image.problem, ImageProblem::None);
    EXPECT_EQ(image.machine, c.image.machine);
    EXPECT_EQ(image.pe32Plus, c.image.pe32Plus);
    EXPECT_EQ(image.isDll, c.image.dll);
    EXPECT_EQ(image.subsystem, c.image.subsystem);
    EXPECT_EQ(image.imports, c.imports);
    EXPECT_TRUE(image.importsComplete);
  }
}

// --- Broken images ---------------------------------------------------------

// The image the broken cases start from: i386, three imports, the
// descriptors at the start of the second section's data and the names
// after them; the file ends with the last name's NUL.
const std::vector<Text> kBaseImports = {"KERNEL32.dll", "libapr-1.dll", "VCRUNTIME140.dll"};

struct BrokenCase {
  const char* what;
  std::function<void(BuiltImage&)> breakIt;
  ImageProblem problem;
  std::vector<Text> imports;  // those still read
};

size_t DescriptorOffset(const BuiltImage& built, size_t index) { return built.sectionData[1] + index * 20; }
size_t NamesOffset(const BuiltImage& built) { return DescriptorOffset(built, kBaseImports.size() + 1); }

// Bytes appended to the import section's data enter its sizes.
void GrowImportSection(BuiltImage& built, uint32_t extra) {
  const size_t header = built.sectionTable + 40;
  for (size_t field : {header + 8, header + 16}) {
    const uint32_t size = static_cast<unsigned char>(built.bytes[field]) |
                          static_cast<unsigned char>(built.bytes[field + 1]) << 8;  // small sizes only
    Put32(built.bytes, field, size + extra);
  }
}

TEST(ParseProgramImage, BrokenImages) {
  const size_t fileHeader = kPeHeaderOffset + 4;
  const BrokenCase cases[] = {
      {"empty file", [](BuiltImage& b) { b.bytes.clear(); }, ImageProblem::NotAProgram, {}},
      {"a text file", [](BuiltImage& b) { b.bytes = "LoadModule x"; }, ImageProblem::NotAProgram, {}},
      {"only MZ", [](BuiltImage& b) { b.bytes.resize(2); }, ImageProblem::Truncated, {}},
      {"cut inside the DOS header", [](BuiltImage& b) { b.bytes.resize(0x3C); }, ImageProblem::Truncated, {}},
      {"e_lfanew past the end", [](BuiltImage& b) { Put32(b.bytes, 0x3C, static_cast<uint32_t>(b.bytes.size() + 8)); },
       ImageProblem::NoPeHeader, {}},
      {"e_lfanew 0xFFFFFFFF", [](BuiltImage& b) { Put32(b.bytes, 0x3C, 0xFFFFFFFF); }, ImageProblem::NoPeHeader, {}},
      {"a 16-bit NE program", [](BuiltImage& b) { PutBytes(b.bytes, kPeHeaderOffset, "NE"); }, ImageProblem::NoPeHeader,
       {}},
      {"cut inside the signature", [](BuiltImage& b) { b.bytes.resize(kPeHeaderOffset + 2); }, ImageProblem::NoPeHeader,
       {}},
      {"cut inside the file header", [](BuiltImage& b) { b.bytes.resize(fileHeader + 10); }, ImageProblem::Truncated,
       {}},
      {"cut inside the optional header", [](BuiltImage& b) { b.bytes.resize(kOptionalHeaderOffset + 50); },
       ImageProblem::Truncated, {}},
      {"ROM optional header magic", [](BuiltImage& b) { Put16(b.bytes, kOptionalHeaderOffset, 0x107); },
       ImageProblem::BadOptionalHeader, {}},
      {"optional header smaller than its fields", [&](BuiltImage& b) { Put16(b.bytes, fileHeader + 16, 90); },
       ImageProblem::BadOptionalHeader, {}},
      {"no optional header", [&](BuiltImage& b) { Put16(b.bytes, fileHeader + 16, 0); }, ImageProblem::BadOptionalHeader,
       {}},
      {"optional header of 0xFFFF bytes", [&](BuiltImage& b) { Put16(b.bytes, fileHeader + 16, 0xFFFF); },
       ImageProblem::Truncated, {}},
      {"0xFFFF sections", [&](BuiltImage& b) { Put16(b.bytes, fileHeader + 2, 0xFFFF); }, ImageProblem::Truncated, {}},
      {"cut inside the section table", [](BuiltImage& b) { b.bytes.resize(b.sectionTable + 50); },
       ImageProblem::Truncated, {}},
      {"one data directory only", [](BuiltImage& b) { Put32(b.bytes, kOptionalHeaderOffset + 92, 1); },
       ImageProblem::None, {}},
      {"import RVA in no section", [](BuiltImage& b) { Put32(b.bytes, ImportDirectoryOffset(false), 0x9000); },
       ImageProblem::BadImportTable, {}},
      {"import RVA 0xFFFFFFF0", [](BuiltImage& b) { Put32(b.bytes, ImportDirectoryOffset(false), 0xFFFFFFF0); },
       ImageProblem::BadImportTable, {}},
      {"cut inside the descriptors", [](BuiltImage& b) { b.bytes.resize(DescriptorOffset(b, 1) + 10); },
       ImageProblem::BadImportTable, {}},
      {"cut inside the names", [](BuiltImage& b) { b.bytes.resize(NamesOffset(b) + 20); }, ImageProblem::BadImportTable,
       {"KERNEL32.dll"}},
      {"name RVA past the end", [](BuiltImage& b) { Put32(b.bytes, DescriptorOffset(b, 1) + 12, 0x7FFFFFF0); },
       ImageProblem::BadImportTable, {"KERNEL32.dll", "VCRUNTIME140.dll"}},
      {"name RVA pointing at a NUL",
       [](BuiltImage& b) { Put32(b.bytes, DescriptorOffset(b, 1) + 12, 0x2000 + 3 * 20 + 4); },  // inside the terminator
       ImageProblem::BadImportTable, {"KERNEL32.dll", "VCRUNTIME140.dll"}},
      {"last name without its NUL", [](BuiltImage& b) { b.bytes.back() = 'X'; }, ImageProblem::BadImportTable,
       {"KERNEL32.dll", "libapr-1.dll"}},
      {"name longer than 259 bytes",
       [](BuiltImage& b) {
         const Text longer = Text(300, 'A') + '\0';
         b.bytes.replace(b.bytes.size() - 1, 1, longer);
         GrowImportSection(b, static_cast<uint32_t>(longer.size() - 1));
       },
       ImageProblem::BadImportTable, {"KERNEL32.dll", "libapr-1.dll"}},
      {"name of non-ASCII bytes", [](BuiltImage& b) { PutBytes(b.bytes, NamesOffset(b) + 13, "\xC4\xE3"); },
       ImageProblem::BadImportTable, {"KERNEL32.dll", "VCRUNTIME140.dll"}},
      {"no all-zero descriptor", [](BuiltImage& b) {
         // The terminator becomes a copy of the first descriptor; the
         // names after it are no descriptors with a readable name.
         PutBytes(b.bytes, DescriptorOffset(b, 3), b.bytes.substr(DescriptorOffset(b, 0), 20));
       },
       ImageProblem::BadImportTable, {"KERNEL32.dll", "libapr-1.dll", "VCRUNTIME140.dll"}},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltImage built = Build(ImageImporting(kBaseImports));
    c.breakIt(built);
    const ProgramImage image = Parse(built.bytes);
    EXPECT_EQ(image.problem, c.problem);
    EXPECT_EQ(image.imports, c.imports);
    EXPECT_EQ(image.importsComplete, c.problem == ImageProblem::None);
    const bool headersRead = c.problem == ImageProblem::None || c.problem == ImageProblem::BadImportTable;
    EXPECT_EQ(image.machine, headersRead ? kMachineI386 : 0);
  }
}

// Cut at every byte, an image is never taken as whole; once the headers
// are in, they are read, and the imports are those of the whole image with
// some left out. A reader whose file claims the whole size but gives only
// the bytes before the cut answers the same.
TEST(ParseProgramImage, TruncatedAtEveryByte) {
  const TestImage images[] = {ImageImporting(kBaseImports), NamesInSecondSection(kBaseImports),
                              TerminatorInZeroFill(kBaseImports)};
  for (const TestImage& whole : images) {
    const BuiltImage built = Build(whole);
    ASSERT_EQ(Parse(built.bytes).problem, ImageProblem::None);
    for (size_t length = 0; length < built.bytes.size(); ++length) {
      SCOPED_TRACE(length);
      const Text part = built.bytes.substr(0, length);
      const ProgramImage image = Parse(part);
      const ProgramImage claimingMore = ParseProgramImage(ReaderOver(part), built.bytes.size());
      EXPECT_NE(image.problem, ImageProblem::None);
      EXPECT_FALSE(image.importsComplete);
      if (length >= built.sectionTableEnd) {
        EXPECT_EQ(image.problem, ImageProblem::BadImportTable);
        EXPECT_EQ(image.machine, kMachineI386);
      }
      EXPECT_TRUE(IsSubsequence(image.imports, kBaseImports));
      EXPECT_EQ(claimingMore.problem, image.problem);
      EXPECT_EQ(claimingMore.imports, image.imports);
    }
  }
}

TEST(ParseProgramImage, ImportDescriptorsAreCapped) {
  std::vector<Text> names;
  for (size_t i = 0; i <= kMaxImportDescriptors; ++i) names.push_back("dll" + std::to_string(i) + ".dll");
  const ProgramImage image = Parse(Build(NamesInSecondSection(names, 0x100000)).bytes);
  EXPECT_EQ(image.problem, ImageProblem::BadImportTable);
  EXPECT_FALSE(image.importsComplete);
  ASSERT_EQ(image.imports.size(), kMaxImportDescriptors);
  EXPECT_EQ(image.imports.back(), "dll4095.dll");
}

// What the reader gives: failures, answers longer than asked, and a file of
// 2 GB of which only the headers and the import table are read.
TEST(ParseProgramImage, ReaderBehaviour) {
  const Text bytes = Build(ImageImporting(kBaseImports)).bytes;

  const ProgramImage unreadable =
      ParseProgramImage([](uint64_t, size_t) -> std::optional<Text> { return std::nullopt; }, bytes.size());
  EXPECT_EQ(unreadable.problem, ImageProblem::Unreadable);

  const ProgramImage failingAfterHeaders = ParseProgramImage(
      [&](uint64_t offset, size_t length) -> std::optional<Text> {
        if (offset >= kSizeOfHeaders) return std::nullopt;
        return bytes.substr(static_cast<size_t>(offset), length);
      },
      bytes.size());
  EXPECT_EQ(failingAfterHeaders.problem, ImageProblem::BadImportTable);
  EXPECT_EQ(failingAfterHeaders.machine, kMachineI386);
  EXPECT_TRUE(failingAfterHeaders.imports.empty());

  const ProgramImage givenTooMuch = ParseProgramImage(
      [&](uint64_t offset, size_t) -> std::optional<Text> {
        return offset < bytes.size() ? bytes.substr(static_cast<size_t>(offset)) + Text(1000, 'x') : Text(1000, 'x');
      },
      bytes.size());
  EXPECT_EQ(givenTooMuch.problem, ImageProblem::None);
  EXPECT_EQ(givenTooMuch.imports, kBaseImports);

  uint64_t bytesAskedFor = 0;
  const uint64_t twoGigabytes = uint64_t{2} << 30;
  const ProgramImage huge = ParseProgramImage(
      [&](uint64_t offset, size_t length) -> std::optional<Text> {
        EXPECT_LE(offset + length, twoGigabytes);
        bytesAskedFor += length;
        Text part = offset < bytes.size() ? bytes.substr(static_cast<size_t>(offset), length) : Text();
        part.resize(length, '\0');  // the rest of the file is zeros
        return part;
      },
      twoGigabytes);
  EXPECT_EQ(huge.problem, ImageProblem::None);
  EXPECT_EQ(huge.imports, kBaseImports);
  EXPECT_LT(bytesAskedFor, 16u * 1024);
}

TEST(ProgramImageMachines, BitnessAndWhereTheyRun) {
  struct MachineCase {
    uint16_t machine;
    bool is64Bit, runsOn32BitWindows, runsOn64BitWindows;
  };
  const MachineCase cases[] = {
      {kMachineI386, false, true, true},
      {kMachineAmd64, true, false, true},
      {kMachineArm64, true, false, false},
      {0x01C4 /* ARM Thumb-2 */, false, false, false},
      {0x0200 /* IA-64 */, true, false, false},
      {0, false, false, false},
  };
  for (const MachineCase& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(Is64BitMachine(c.machine), c.is64Bit);
    EXPECT_EQ(RunsOn(c.machine, false), c.runsOn32BitWindows);
    EXPECT_EQ(RunsOn(c.machine, true), c.runsOn64BitWindows);
  }
}

// --- Files on the disk -----------------------------------------------------

Text TestData(const char* name) {
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "data" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST_F(SimulatedMachine, ReadProgramImageFromTheDisk) {
  sim::CreateDirectories("C:\\Apache24\\bin");
  sim::CreateFile("C:\\Apache24\\bin\\httpd.exe", Build(ImageImporting(kBaseImports)).bytes);
  const ProgramImage small = ReadProgramImage("c:/apache24/BIN/httpd.exe");
  EXPECT_EQ(small.problem, ImageProblem::None);
  EXPECT_EQ(small.imports, kBaseImports);

  // A program larger than the first read, its import table far behind it.
  TestImage large;
  large.sections = {{0x1000, Text(64 * 1024, '\xC3')}, ImportSection(kBaseImports, 0x20000)};
  large.importRva = 0x20000;
  sim::CreateFile("C:\\Apache24\\bin\\large.exe", Build(large).bytes);
  const ProgramImage largeImage = ReadProgramImage("C:\\Apache24\\bin\\large.exe");
  EXPECT_EQ(largeImage.problem, ImageProblem::None);
  EXPECT_EQ(largeImage.imports, kBaseImports);

  sim::CreateFile("C:\\Apache24\\bin\\cut.exe", Build(ImageImporting(kBaseImports)).bytes.substr(0, 0x100));
  EXPECT_EQ(ReadProgramImage("C:\\Apache24\\bin\\cut.exe").problem, ImageProblem::Truncated);
  EXPECT_EQ(ReadProgramImage("C:\\Apache24\\bin\\missing.exe").problem, ImageProblem::Unreadable);
  EXPECT_EQ(ReadProgramImage("C:\\Apache24\\bin").problem, ImageProblem::Unreadable);
}

// Programs of the MinGW linkers (tests/unit/data/README): sections without
// file data (.bss), the import table in .idata among the thunks.
TEST_F(SimulatedMachine, ReadProgramsOfARealLinker) {
  struct RealCase {
    const char* file;
    uint16_t machine;
    bool pe32Plus, isDll;
    std::vector<Text> imports;
  };
  const RealCase cases[] = {
      {"httpd64.exe", kMachineAmd64, true, false, {"KERNEL32.dll", "VCRUNTIME140.dll"}},
      {"libapr32.dll", kMachineI386, false, true, {"KERNEL32.dll", "MSVCR100.dll"}},
  };
  sim::CreateDirectories("D:\\bin");
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.file);
    const Text bytes = TestData(c.file);
    ASSERT_GT(bytes.size(), 1024u);
    const Text path = ConcatText("D:\\bin\\", c.file);
    sim::CreateFile(path, bytes);
    const ProgramImage image = ReadProgramImage(path);
    EXPECT_EQ(image.problem, ImageProblem::None);
    EXPECT_EQ(image.machine, c.machine);
    EXPECT_EQ(image.pe32Plus, c.pe32Plus);
    EXPECT_EQ(image.isDll, c.isDll);
    EXPECT_EQ(image.subsystem, 3);
    EXPECT_EQ(image.imports, c.imports);
    EXPECT_TRUE(image.importsComplete);
  }
}

}  // namespace
