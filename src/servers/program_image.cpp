#include "servers/program_image.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeOffsetField = 0x3C;  // e_lfanew
constexpr std::string_view kPeSignature{"PE\0\0", 4};
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kImportDescriptorNameField = 12;
constexpr size_t kImportDirectoryIndex = 1;
constexpr size_t kDataDirectorySize = 8;
constexpr size_t kMaxDataDirectories = 16;
constexpr uint16_t kFileIsDll = 0x2000;

// Optional header fields at the same offsets in PE32 and PE32+.
constexpr size_t kSizeOfHeadersField = 60;
constexpr size_t kSubsystemField = 68;

// The optional header up to its data directories, by magic.
struct OptionalHeaderLayout {
  uint16_t magic;
  size_t numberOfRvaAndSizesField;
  size_t fixedSize;  // where the data directories begin
};
constexpr OptionalHeaderLayout kPe32{0x10B, 92, 96};
constexpr OptionalHeaderLayout kPe32Plus{0x20B, 108, 112};
constexpr size_t kLargestOptionalHeaderRead = 112 + kMaxDataDirectories * kDataDirectorySize;

// Windows loads images of up to 65535 sections; real ones have a few
// dozen. Sections after these are not looked at.
constexpr size_t kMaxSections = 1024;
constexpr size_t kDescriptorsPerRead = 64;

// Little-endian fields; the caller has checked that they lie inside.
uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Le32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Le16(bytes, at)) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

// The reader's answers, never longer than asked and never past the size
// the file claims.
class FileBytes {
 public:
  FileBytes(const ByteReader& read, uint64_t fileSize) : read_(read), fileSize_(fileSize) {}

  // Up to `length` bytes at `offset` (fewer at the end of the file);
  // nothing when the reader fails.
  std::optional<Text> Read(uint64_t offset, size_t length) const {
    if (offset >= fileSize_) return Text();
    length = static_cast<size_t>(std::min<uint64_t>(length, fileSize_ - offset));
    std::optional<Text> bytes = read_(offset, length);
    if (bytes && bytes->size() > length) bytes->resize(length);
    return bytes;
  }

 private:
  const ByteReader& read_;
  uint64_t fileSize_;
};

struct Section {
  uint64_t virtualAddress = 0;
  uint64_t virtualSize = 0;  // the bytes the section takes in memory
  uint64_t rawSize = 0;      // of which the file holds the first
  uint64_t rawOffset = 0;
};

Section ReadSectionHeader(std::string_view header) {
  Section section;
  section.virtualAddress = Le32(header, 12);
  const uint32_t virtualSize = Le32(header, 8);
  const uint32_t rawSize = Le32(header, 16);
  section.rawOffset = Le32(header, 20);
  // A section without a virtual size takes its raw size.
  section.virtualSize = virtualSize != 0 ? virtualSize : rawSize;
  section.rawSize = std::min<uint64_t>(rawSize, section.virtualSize);
  return section;
}

// The image as the loader maps it, read at relative virtual addresses: a
// section's bytes come from the file up to its raw size and are zeros
// after it up to its virtual size; the headers lie at RVA 0.
class MappedImage {
 public:
  MappedImage(const FileBytes& file, std::vector<Section> sections, uint64_t sizeOfHeaders)
      : file_(file), sections_(std::move(sections)), sizeOfHeaders_(sizeOfHeaders) {}

  // Up to `length` bytes at `rva`, within the one section (or the headers)
  // that holds it: fewer where that ends or the file ends early, none
  // when no section holds it; nothing when the reader fails.
  std::optional<Text> Read(uint64_t rva, size_t length) const {
    for (const Section& section : sections_) {
      if (rva < section.virtualAddress || rva - section.virtualAddress >= section.virtualSize) continue;
      const uint64_t inSection = rva - section.virtualAddress;
      const uint64_t wanted = std::min<uint64_t>(length, section.virtualSize - inSection);
      const uint64_t fromFile = inSection < section.rawSize ? std::min(wanted, section.rawSize - inSection) : 0;
      Text bytes;
      if (fromFile > 0) {
        std::optional<Text> fileBytes = file_.Read(section.rawOffset + inSection, static_cast<size_t>(fromFile));
        if (!fileBytes) return std::nullopt;
        if (fileBytes->size() < fromFile) return fileBytes;
        bytes = std::move(*fileBytes);
      }
      bytes.append(static_cast<size_t>(wanted - fromFile), '\0');
      return bytes;
    }
    if (rva < sizeOfHeaders_) {
      return file_.Read(rva, static_cast<size_t>(std::min<uint64_t>(length, sizeOfHeaders_ - rva)));
    }
    return Text();
  }

 private:
  const FileBytes& file_;
  std::vector<Section> sections_;
  uint64_t sizeOfHeaders_;
};

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

// The NUL-terminated DLL name at `rva`; nothing when it is missing, has
// no terminator within the longest name, or is not printable ASCII.
std::optional<Text> ReadImportName(const MappedImage& image, uint64_t rva) {
  std::optional<Text> bytes = image.Read(rva, kMaxImportNameLength + 1);
  if (!bytes) return std::nullopt;
  const size_t end = bytes->find('\0');
  if (end == Text::npos || end == 0) return std::nullopt;
  bytes->resize(end);
  if (!std::all_of(bytes->begin(), bytes->end(), IsPrintableAscii)) return std::nullopt;
  return bytes;
}

// Appends the names of the import descriptors from `tableRva` on, each
// name once in any letter case. The table ends at the first descriptor
// without a name (the all-zero one of a well-formed image). Returns
// whether every descriptor up to that end was read with its name.
bool ReadImports(const MappedImage& image, uint64_t tableRva, std::vector<Text>& imports) {
  TextSet seen;
  bool everyNameRead = true;
  for (size_t first = 0; first < kMaxImportDescriptors; first += kDescriptorsPerRead) {
    const size_t count = std::min(kDescriptorsPerRead, kMaxImportDescriptors - first);
    std::optional<Text> chunk = image.Read(tableRva + first * kImportDescriptorSize, count * kImportDescriptorSize);
    if (!chunk) return false;
    const size_t whole = chunk->size() / kImportDescriptorSize;
    for (size_t i = 0; i < whole; ++i) {
      const uint32_t nameRva = Le32(*chunk, i * kImportDescriptorSize + kImportDescriptorNameField);
      if (nameRva == 0) return everyNameRead;
      std::optional<Text> name = ReadImportName(image, nameRva);
      if (!name) {
        everyNameRead = false;
      } else if (seen.Insert(ToUpper(*name))) {
        imports.push_back(std::move(*name));
      }
    }
    if (whole < count) return false;  // the table stops before its end
  }
  return false;  // no end within the descriptors read
}

}  // namespace

ProgramImage ParseProgramImage(const ByteReader& read, uint64_t fileSize) {
  const FileBytes file(read, fileSize);
  ProgramImage image;
  auto withProblem = [&image](ImageProblem problem) {
    image.problem = problem;
    return image;
  };

  const std::optional<Text> dos = file.Read(0, kDosHeaderSize);
  if (!dos) return withProblem(ImageProblem::Unreadable);
  if (dos->size() < 2 || dos->compare(0, 2, "MZ") != 0) return withProblem(ImageProblem::NotAProgram);
  if (dos->size() < kDosHeaderSize) return withProblem(ImageProblem::Truncated);

  const uint64_t peOffset = Le32(*dos, kPeOffsetField);
  const std::optional<Text> pe = file.Read(peOffset, kPeSignature.size() + kFileHeaderSize);
  if (!pe) return withProblem(ImageProblem::Unreadable);
  if (pe->size() < kPeSignature.size() || pe->compare(0, kPeSignature.size(), kPeSignature) != 0) {
    return withProblem(ImageProblem::NoPeHeader);
  }
  if (pe->size() < kPeSignature.size() + kFileHeaderSize) return withProblem(ImageProblem::Truncated);
  const std::string_view fileHeader = std::string_view(*pe).substr(kPeSignature.size());
  const uint16_t machine = Le16(fileHeader, 0);
  const uint16_t numberOfSections = Le16(fileHeader, 2);
  const uint16_t sizeOfOptionalHeader = Le16(fileHeader, 16);
  const uint16_t characteristics = Le16(fileHeader, 18);

  const uint64_t optionalHeaderOffset = peOffset + pe->size();
  const size_t optionalBytesWanted = std::min<size_t>(sizeOfOptionalHeader, kLargestOptionalHeaderRead);
  const std::optional<Text> optionalHeader = file.Read(optionalHeaderOffset, optionalBytesWanted);
  if (!optionalHeader) return withProblem(ImageProblem::Unreadable);
  if (optionalHeader->size() < optionalBytesWanted) return withProblem(ImageProblem::Truncated);
  if (optionalHeader->size() < 2) return withProblem(ImageProblem::BadOptionalHeader);
  const uint16_t magic = Le16(*optionalHeader, 0);
  if (magic != kPe32.magic && magic != kPe32Plus.magic) return withProblem(ImageProblem::BadOptionalHeader);
  const OptionalHeaderLayout& layout = magic == kPe32Plus.magic ? kPe32Plus : kPe32;
  if (sizeOfOptionalHeader < layout.fixedSize) return withProblem(ImageProblem::BadOptionalHeader);

  const size_t directories = std::min<size_t>({Le32(*optionalHeader, layout.numberOfRvaAndSizesField),
                                               (optionalHeader->size() - layout.fixedSize) / kDataDirectorySize,
                                               kMaxDataDirectories});
  const uint32_t importRva =
      directories > kImportDirectoryIndex
          ? Le32(*optionalHeader, layout.fixedSize + kImportDirectoryIndex * kDataDirectorySize)
          : 0;

  const size_t sectionCount = std::min<size_t>(numberOfSections, kMaxSections);
  const std::optional<Text> sectionTable =
      file.Read(optionalHeaderOffset + sizeOfOptionalHeader, sectionCount * kSectionHeaderSize);
  if (!sectionTable) return withProblem(ImageProblem::Unreadable);
  if (sectionTable->size() < sectionCount * kSectionHeaderSize) return withProblem(ImageProblem::Truncated);
  std::vector<Section> sections;
  sections.reserve(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    sections.push_back(ReadSectionHeader(std::string_view(*sectionTable).substr(i * kSectionHeaderSize)));
  }

  image.machine = machine;
  image.pe32Plus = magic == kPe32Plus.magic;
  image.isDll = (characteristics & kFileIsDll) != 0;
  image.subsystem = Le16(*optionalHeader, kSubsystemField);

  bool importsRead = true;
  if (importRva != 0) {
    const MappedImage mapped(file, std::move(sections), Le32(*optionalHeader, kSizeOfHeadersField));
    importsRead = ReadImports(mapped, importRva, image.imports);
  }
  image.importsComplete = importsRead;
  return withProblem(importsRead ? ImageProblem::None : ImageProblem::BadImportTable);
}

bool Is64BitMachine(uint16_t machine) {
  constexpr uint16_t kMachineIa64 = 0x0200;
  constexpr uint16_t kMachineAlpha64 = 0x0284;
  constexpr uint16_t kMachineRiscV64 = 0x5064;
  constexpr uint16_t kMachineLoongArch64 = 0x6264;
  switch (machine) {
    case kMachineAmd64:
    case kMachineArm64:
    case kMachineIa64:
    case kMachineAlpha64:
    case kMachineRiscV64:
    case kMachineLoongArch64:
      return true;
    default:
      return false;
  }
}

bool RunsOn(uint16_t imageMachine, bool windowsIs64Bit) {
  if (imageMachine == kMachineI386) return true;
  return imageMachine == kMachineAmd64 && windowsIs64Bit;
}
