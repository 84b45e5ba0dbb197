// The headers of a Windows program or DLL (PE/COFF): the machine it was
// built for, whether it is a DLL, and the DLLs its import directory names,
// which the loader must find before the program starts.
//
// The reader takes only the parts of the file it needs (a few small reads,
// however large the file) and survives any bytes: offsets and counts are
// checked before use, the number of import descriptors and the length of a
// name are capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "support/text.h"

// Bytes of the file at an offset (fewer at its end, nothing when
// unreadable).
using ByteReader = std::function<std::optional<Text>(uint64_t offset, size_t length)>;

enum class ImageProblem {
  None,
  Unreadable,         // the file could not be read
  NotAProgram,        // no "MZ" at its start
  NoPeHeader,         // an MZ file without "PE\0\0" where e_lfanew points (e.g. a DOS program)
  Truncated,          // the file ends inside its headers or section table
  BadOptionalHeader,  // unknown optional header magic, or too small for its fields
  BadImportTable,     // headers read; the import table could be read only in part
};

// Machine types of IMAGE_FILE_HEADER.Machine that the checks name.
inline constexpr uint16_t kMachineI386 = 0x014C;
inline constexpr uint16_t kMachineAmd64 = 0x8664;
inline constexpr uint16_t kMachineArm64 = 0xAA64;

// The most import descriptors read, and the longest DLL name (bytes,
// without its NUL) taken.
inline constexpr size_t kMaxImportDescriptors = 4096;
inline constexpr size_t kMaxImportNameLength = 259;

struct ProgramImage {
  ImageProblem problem = ImageProblem::Unreadable;  // None once the headers and the import table were read
  // The header fields hold what the file says when problem is None or
  // BadImportTable; otherwise they keep their defaults.
  uint16_t machine = 0;   // IMAGE_FILE_HEADER.Machine (0x14c i386, 0x8664 amd64, 0xAA64 arm64, ...)
  bool pe32Plus = false;  // optional header magic 0x20B
  bool isDll = false;     // IMAGE_FILE_DLL
  uint16_t subsystem = 0;
  // The DLL names of the import directory as written, in order; a name
  // repeated in any letter case is given once. Each is 1 to
  // kMaxImportNameLength printable ASCII characters; an entry whose name
  // is missing, unterminated or not such text is left out.
  std::vector<Text> imports;
  bool importsComplete = false;  // true when every import descriptor was read (problem None)
};

// The image whose bytes `read` gives; `fileSize` is the size the file
// claims (reads may still return fewer bytes, which counts as truncation).
ProgramImage ParseProgramImage(const ByteReader& read, uint64_t fileSize);

// The image of a file, read through support/files.h.
ProgramImage ReadProgramImage(const Text& path);

// Whether the machine type is that of a 64-bit processor.
bool Is64BitMachine(uint16_t machine);

// Whether Windows of this kind starts a program of that machine. A 32-bit
// Windows (x86) runs only i386 images; a 64-bit Windows is taken to be x64
// Windows, which runs i386 and amd64 images. Windows on ARM is not told
// apart: an arm64 (or 32-bit ARM) image counts as not starting.
bool RunsOn(uint16_t imageMachine, bool windowsIs64Bit);
