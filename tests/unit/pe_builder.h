// PE images written field by field for tests: a linker's layout (headers
// padded to 0x400, each section's data at the next multiple of 0x200) with
// the fields the readers look at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "servers/program_image.h"
#include "support/text.h"

namespace pe_test {

inline void Put16(Text& bytes, size_t at, uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

inline void Put32(Text& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

inline void PutBytes(Text& bytes, size_t at, std::string_view data) {
  if (bytes.size() < at + data.size()) bytes.resize(at + data.size());
  bytes.replace(at, data.size(), data);
}

struct TestSection {
  uint32_t virtualAddress = 0;
  Text data;                 // all in the file
  uint32_t virtualSize = 0;  // 0: the size of the data
};

struct TestImage {
  uint16_t machine = kMachineI386;
  bool pe32Plus = false;
  bool dll = false;
  uint16_t subsystem = 3;  // console
  uint32_t importRva = 0;
  std::vector<TestSection> sections;
  Text headerExtra;  // bytes written into the headers at kHeaderExtraOffset
};

constexpr size_t kPeHeaderOffset = 0x80;
constexpr size_t kOptionalHeaderOffset = kPeHeaderOffset + 24;
constexpr size_t kHeaderExtraOffset = 0x300;
constexpr size_t kSizeOfHeaders = 0x400;
constexpr size_t kFileAlignment = 0x200;

// Where the parts of a written image lie in its bytes.
struct BuiltImage {
  Text bytes;
  size_t sectionTable = 0;
  size_t sectionTableEnd = 0;
  std::vector<size_t> sectionData;  // file offsets of the sections' data
};

inline size_t OptionalHeaderSize(bool pe32Plus) { return (pe32Plus ? 112 : 96) + 16 * 8; }
inline size_t ImportDirectoryOffset(bool pe32Plus) { return kOptionalHeaderOffset + (pe32Plus ? 112 : 96) + 8; }

// The image as a linker lays it out: headers padded to 0x400, each
// section's data at the next multiple of 0x200; the file ends with the
// last section's data.
inline BuiltImage Build(const TestImage& image) {
  BuiltImage built;
  Text& bytes = built.bytes;
  PutBytes(bytes, 0, "MZ");
  Put32(bytes, 0x3C, kPeHeaderOffset);
  PutBytes(bytes, kPeHeaderOffset, std::string_view("PE\0\0", 4));
  const size_t fileHeader = kPeHeaderOffset + 4;
  const size_t optionalHeaderSize = OptionalHeaderSize(image.pe32Plus);
  Put16(bytes, fileHeader, image.machine);
  Put16(bytes, fileHeader + 2, static_cast<uint16_t>(image.sections.size()));
  Put16(bytes, fileHeader + 16, static_cast<uint16_t>(optionalHeaderSize));
  Put16(bytes, fileHeader + 18, static_cast<uint16_t>(0x0002 | (image.pe32Plus ? 0x0020 : 0x0100) | (image.dll ? 0x2000 : 0)));

  const size_t optional = kOptionalHeaderOffset;
  Put16(bytes, optional, image.pe32Plus ? 0x20B : 0x10B);
  Put32(bytes, optional + 32, 0x1000);  // SectionAlignment
  Put32(bytes, optional + 36, kFileAlignment);
  Put32(bytes, optional + 60, kSizeOfHeaders);
  Put16(bytes, optional + 68, image.subsystem);
  Put32(bytes, optional + (image.pe32Plus ? 108 : 92), 16);
  Put32(bytes, ImportDirectoryOffset(image.pe32Plus), image.importRva);
  Put32(bytes, ImportDirectoryOffset(image.pe32Plus) + 4, image.importRva == 0 ? 0 : 40);

  built.sectionTable = optional + optionalHeaderSize;
  built.sectionTableEnd = built.sectionTable + image.sections.size() * 40;
  if (!image.headerExtra.empty()) PutBytes(bytes, kHeaderExtraOffset, image.headerExtra);
  size_t dataOffset = kSizeOfHeaders;
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const TestSection& section = image.sections[i];
    const size_t header = built.sectionTable + i * 40;
    PutBytes(bytes, header, ".sect" + std::to_string(i));
    Put32(bytes, header + 8, section.virtualSize != 0 ? section.virtualSize : static_cast<uint32_t>(section.data.size()));
    Put32(bytes, header + 12, section.virtualAddress);
    Put32(bytes, header + 16, static_cast<uint32_t>(section.data.size()));
    Put32(bytes, header + 20, static_cast<uint32_t>(dataOffset));
    PutBytes(bytes, dataOffset, section.data);
    built.sectionData.push_back(dataOffset);
    dataOffset += (section.data.size() + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
  }
  if (bytes.size() < kSizeOfHeaders) bytes.resize(kSizeOfHeaders);
  return built;
}

// Import descriptors naming DLLs at these RVAs, with the all-zero one after
// them unless told otherwise.
inline Text ImportDescriptors(const std::vector<uint32_t>& nameRvas, bool terminated = true) {
  Text descriptors;
  for (size_t i = 0; i < nameRvas.size(); ++i) {
    Put32(descriptors, i * 20 + 0, 0x5000);   // OriginalFirstThunk
    Put32(descriptors, i * 20 + 12, nameRvas[i]);
    Put32(descriptors, i * 20 + 16, 0x5100);  // FirstThunk
  }
  if (terminated) descriptors.resize(descriptors.size() + 20, '\0');
  return descriptors;
}

// NUL-terminated names one after another, to be placed at `rva`; their
// RVAs go to `nameRvas`.
inline Text Names(uint32_t rva, const std::vector<Text>& names, std::vector<uint32_t>& nameRvas) {
  Text table;
  for (const Text& name : names) {
    nameRvas.push_back(rva + static_cast<uint32_t>(table.size()));
    table += name;
    table += '\0';
  }
  return table;
}

// One section at `rva` holding the descriptors and after them the names.
inline TestSection ImportSection(const std::vector<Text>& names, uint32_t rva) {
  std::vector<uint32_t> nameRvas;
  const uint32_t namesRva = rva + static_cast<uint32_t>((names.size() + 1) * 20);
  const Text nameTable = Names(namesRva, names, nameRvas);
  return {rva, ImportDescriptors(nameRvas) + nameTable};
}

// Code at 0x1000, the imports at 0x2000.
inline TestImage ImageImporting(const std::vector<Text>& names) {
  TestImage image;
  image.sections = {{0x1000, Text(0x40, '\xC3')}, ImportSection(names, 0x2000)};
  image.importRva = 0x2000;
  return image;
}

// The bytes of a small program importing these DLLs: what the simulated
// machine holds where a real program would be.
inline Text ProgramImporting(const std::vector<Text>& names, uint16_t machine = kMachineAmd64) {
  TestImage image = ImageImporting(names);
  image.machine = machine;
  image.pe32Plus = Is64BitMachine(machine);
  return Build(image).bytes;
}

}  // namespace pe_test
