// Changing files on the simulated file system, with the faults a test set
// (sim_files.h). Every check comes before the first byte is written, so a
// failing call changes nothing; a replace writes its copy beside the file
// and moves it over the file, as on the real system.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/sim/sim_files.h"
#include "support/file_writes.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kDiskFull = 112;

// Where a path leads on the host: its folder, and the file when one exists.
struct Target {
  uint32_t missing = 0;  // 0, or why there is no folder (3) or no such entry (2)
  std::optional<fs::path> entry;
  bool isFolder = false;
};

Target Locate(const Text& path) {
  Target target;
  if (!sim::FindHostFolderOf(path)) {
    target.missing = kPathNotFound;
    return target;
  }
  target.entry = sim::FindHostPath(path);
  if (!target.entry) {
    target.missing = kFileNotFound;
    return target;
  }
  std::error_code ec;
  target.isFolder = fs::is_directory(*target.entry, ec);
  return target;
}

// Why an existing file cannot be changed (held, read-only), or nothing.
std::optional<uint32_t> WhyUnchangeable(const Target& target, const Text& path) {
  if (target.missing) return target.missing;
  if (target.isFolder) return kAccessDenied;
  if (sim::IsHeldOpen(path)) return kSharingViolation;
  if (sim::IsReadOnly(path)) return kAccessDenied;
  return std::nullopt;
}

uint64_t SizeOf(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

// Whether the drive has `needed` bytes free.
bool HasSpace(uint64_t needed) {
  const std::optional<uint64_t> free = sim::FreeBytes();
  return !free || *free >= needed;
}

// After a write: `taken` bytes fewer free, `freed` more.
void CountSpace(uint64_t taken, uint64_t freed) {
  if (const std::optional<uint64_t> free = sim::FreeBytes()) sim::SetFreeBytes(*free - taken + freed);
}

bool WriteHostFile(const fs::path& file, std::string_view bytes, std::ios::openmode mode) {
  std::ofstream out(file, std::ios::binary | mode);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

CallResult ReplaceFileContents(const Text& path, std::string_view bytes) {
  if (std::optional<uint32_t> failure = sim::TakeFileWriteFailure()) return CallResult::Failure(*failure);
  const Target target = Locate(path);
  if (std::optional<uint32_t> why = WhyUnchangeable(target, path)) return CallResult::Failure(*why);
  if (!HasSpace(bytes.size())) return CallResult::Failure(kDiskFull);
  const uint64_t oldSize = SizeOf(*target.entry);
  fs::path copy = *target.entry;
  copy += sim::GbkToUtf8(Text(kReplacementSuffix));
  std::error_code ec;
  const bool written = WriteHostFile(copy, bytes, std::ios::trunc);
  if (written) fs::rename(copy, *target.entry, ec);
  if (!written || ec) {
    fs::remove(copy, ec);
    return CallResult::Failure(kAccessDenied);
  }
  CountSpace(bytes.size(), oldSize);
  return CallResult();
}

CallResult WriteNewFile(const Text& path, std::string_view bytes) {
  if (std::optional<uint32_t> failure = sim::TakeFileWriteFailure()) return CallResult::Failure(*failure);
  const Target target = Locate(path);
  if (target.missing == kPathNotFound) return CallResult::Failure(kPathNotFound);
  if (target.entry) return CallResult::Failure(kFileExists);
  if (!HasSpace(bytes.size())) return CallResult::Failure(kDiskFull);
  sim::CreateFile(path, bytes);
  CountSpace(bytes.size(), 0);
  return CallResult();
}

CallResult AppendToFile(const Text& path, std::string_view bytes) {
  if (std::optional<uint32_t> failure = sim::TakeFileWriteFailure()) return CallResult::Failure(*failure);
  const Target target = Locate(path);
  if (target.missing == kPathNotFound) return CallResult::Failure(kPathNotFound);
  if (target.entry) {
    if (std::optional<uint32_t> why = WhyUnchangeable(target, path)) return CallResult::Failure(*why);
  }
  if (!HasSpace(bytes.size())) return CallResult::Failure(kDiskFull);
  if (!target.entry) {
    sim::CreateFile(path, bytes);
  } else if (!WriteHostFile(*target.entry, bytes, std::ios::app)) {
    return CallResult::Failure(kAccessDenied);
  }
  CountSpace(bytes.size(), 0);
  return CallResult();
}

CallResult RemoveFile(const Text& path) {
  if (std::optional<uint32_t> failure = sim::TakeFileWriteFailure()) return CallResult::Failure(*failure);
  const Target target = Locate(path);
  if (std::optional<uint32_t> why = WhyUnchangeable(target, path)) return CallResult::Failure(*why);
  const uint64_t size = SizeOf(*target.entry);
  std::error_code ec;
  if (!fs::remove(*target.entry, ec)) return CallResult::Failure(kAccessDenied);
  CountSpace(0, size);
  return CallResult();
}

std::optional<Text> ReadWholeFile(const Text& path, size_t maxBytes, CallResult* why) {
  CallResult ignored;
  CallResult& reason = why ? *why : ignored;
  const Target target = Locate(path);
  if (target.missing || target.isFolder) {
    reason = CallResult::Failure(target.missing ? target.missing : kAccessDenied);
    return std::nullopt;
  }
  if (sim::IsHeldOpen(path)) {
    reason = CallResult::Failure(kSharingViolation);
    return std::nullopt;
  }
  if (SizeOf(*target.entry) > maxBytes) {
    reason = CallResult::Failure(0);
    return std::nullopt;
  }
  std::ifstream in(*target.entry, std::ios::binary);
  if (!in) {
    reason = CallResult::Failure(kAccessDenied);
    return std::nullopt;
  }
  Text bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  reason = CallResult();
  return bytes;
}
