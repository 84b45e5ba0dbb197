// The PE reader and the DLL lookup over any bytes. The input: a flags
// byte, two bytes that split the rest into a program and a DLL, then the
// bytes (or the whole rest is both). The program is read as it is, with a
// size claiming more than its bytes and through a reader answering more
// than asked, all alike; its imports are then looked up in a folder where
// every DLL beside the program is the second image.
#include <set>

#include "server_files_fuzz.h"
#include "servers/dll_lookup.h"
#include "servers/program_image.h"

namespace {

constexpr uint64_t kLargestRead = 64 * 1024;

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

// What any image promises, whatever the bytes.
void CheckImage(const ProgramImage& image) {
  FUZZ_CHECK(image.imports.size() <= kMaxImportDescriptors);
  FUZZ_CHECK(image.importsComplete == (image.problem == ImageProblem::None));
  const bool headersRead = image.problem == ImageProblem::None || image.problem == ImageProblem::BadImportTable;
  if (!headersRead) {
    FUZZ_CHECK(image.imports.empty());
    FUZZ_CHECK(image.machine == 0 && !image.pe32Plus && !image.isDll && image.subsystem == 0);
  }
  std::set<Text> seen;
  for (const Text& name : image.imports) {
    FUZZ_CHECK(!name.empty() && name.size() <= kMaxImportNameLength);
    for (char c : name) FUZZ_CHECK(IsPrintableAscii(c));
    FUZZ_CHECK(seen.insert(ToUpper(name)).second);
  }
}

// Reads the bytes as a file of `claimedSize`, checking each request.
ProgramImage ParseChecked(const Text& bytes, uint64_t claimedSize) {
  size_t reads = 0;
  const ByteReader read = [&](uint64_t offset, size_t length) -> std::optional<Text> {
    FUZZ_CHECK(offset < claimedSize);
    FUZZ_CHECK(length <= kLargestRead);
    ++reads;
    if (offset >= bytes.size()) return Text();
    return bytes.substr(static_cast<size_t>(offset), length);
  };
  ProgramImage image = ParseProgramImage(read, claimedSize);
  // Headers, descriptors in chunks and one read per name.
  FUZZ_CHECK(reads <= 8 + 2 * kMaxImportDescriptors);
  CheckImage(image);
  return image;
}

bool SameResult(const ProgramImage& a, const ProgramImage& b) {
  return a.problem == b.problem && a.machine == b.machine && a.pe32Plus == b.pe32Plus && a.isDll == b.isDll &&
         a.subsystem == b.subsystem && a.imports == b.imports && a.importsComplete == b.importsComplete;
}

void FuzzProgramImage(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const uint8_t flags = data[0];
  const Text rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t split = rest.empty() ? 0 : (data[1] | data[2] << 8) % (rest.size() + 1);
  const Text program = (flags & 2) ? rest.substr(0, split) : rest;
  const Text dll = (flags & 2) ? rest.substr(split) : rest;

  const ProgramImage image = ParseChecked(program, program.size());

  // A file claiming more than its bytes reads as one that ends there.
  if (flags & 1) {
    const uint64_t claimedSize = program.size() + (uint64_t{flags} << 24);
    FUZZ_CHECK(SameResult(ParseChecked(program, claimedSize), image));
  }

  // A reader that answers with more than was asked changes nothing.
  const ProgramImage generous = ParseProgramImage(
      [&](uint64_t offset, size_t) -> std::optional<Text> {
        return offset < program.size() ? program.substr(static_cast<size_t>(offset)) + "MZ" : Text("PE");
      },
      program.size());
  FUZZ_CHECK(SameResult(generous, image));

  // The lookup: by its name, a DLL lies beside the program, in the system
  // folder, or nowhere; each one beside the program is the second image.
  const Text programFolder = "C:\\app";
  const Text programPath = "C:\\app\\prog.exe";
  DllSearch search;
  search.programFolder = programFolder;
  search.systemFolder = "C:\\Windows\\System32";
  search.windowsFolder = "C:\\Windows";
  search.pathFolders = SplitPathVariable(dll.substr(0, 64));
  const auto isFile = [&](const Text& path) {
    const Text upper = ToUpper(path);
    if (IsPathInside(upper, "C:\\WINDOWS\\SYSTEM32")) return upper.size() % 3 == 1;
    return IsPathInside(upper, "C:\\APP") && upper.size() % 3 == 0;
  };
  const ProgramImage dllImage = ParseChecked(dll, dll.size());
  size_t imagesRead = 0;
  const auto readImage = [&](const Text& path) {
    FUZZ_CHECK(IsPathInside(path, programFolder));
    ++imagesRead;
    return dllImage;
  };
  const std::vector<MissingDll> missing = MissingDlls(programPath, image, search, isFile, readImage);
  FUZZ_CHECK(imagesRead <= kMaxFollowedDlls);
  FUZZ_CHECK(missing.size() <= (imagesRead + 1) * kMaxImportDescriptors);
  for (const MissingDll& dllMissing : missing) {
    FUZZ_CHECK(!dllMissing.name.empty());
    FUZZ_CHECK(dllMissing.neededBy == programPath || IsPathInside(dllMissing.neededBy, programFolder));
  }
}

}  // namespace

static const bool registered = RegisterServerFilesFuzzEntry("program_image", &FuzzProgramImage);
