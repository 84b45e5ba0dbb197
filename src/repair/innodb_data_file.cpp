#include "repair/innodb_data_file.h"

#include <optional>
#include <string>
#include <vector>

#include "repair/file_lines.h"
#include "repair/mysql_lines.h"

namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;
// InnoDB keeps sizes in megabytes in an unsigned long: 32 bits on Windows.
constexpr uint64_t kMostMegabytes = 0xFFFFFFFFu;

// A file of the value, offsets in the value.
struct DataFileEntry {
  size_t nameBegin = 0, nameEnd = 0;
  size_t sizeBegin = 0, sizeEnd = 0;  // the number and its unit
  uint64_t megabytes = 0;
  bool autoextend = false;
  size_t maxBegin = 0, maxEnd = 0;  // after ":max:"; empty without one
  uint64_t maxMegabytes = 0;
  bool raw = false;
};

// A size as InnoDB reads it (digits, then G, M, K in either case, or
// bytes), in megabytes rounded down; moves `i` past it. Nothing without
// digits or for more than 15 of them.
std::optional<uint64_t> MegabytesAt(std::string_view value, size_t& i) {
  const size_t begin = i;
  uint64_t number = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
    if (i - begin >= 15) return std::nullopt;
    number = number * 10 + static_cast<uint64_t>(value[i++] - '0');
  }
  if (i == begin) return std::nullopt;
  const char unit = i < value.size() ? value[i] : 0;
  switch (unit) {
    case 'G': case 'g': ++i; return number * 1024;
    case 'M': case 'm': ++i; return number;
    case 'K': case 'k': ++i; return number / 1024;
    default: return number / kMegabyte;
  }
}

bool At(std::string_view value, size_t i, std::string_view word) { return value.substr(i, word.size()) == word; }

// The files of an innodb_data_file_path value as InnoDB parses it
// (SysTablespace::parse_params); nothing when InnoDB would refuse it.
std::optional<std::vector<DataFileEntry>> DataFileEntries(std::string_view value) {
  std::vector<DataFileEntry> entries;
  size_t i = 0;
  while (i < value.size()) {
    DataFileEntry entry;
    entry.nameBegin = i;
    // A ':' followed by a separator or another ':' belongs to the path ("C:\").
    while (i < value.size() && (value[i] != ':' || (i + 1 < value.size() && std::string_view("\\/:").find(value[i + 1]) != std::string_view::npos))) ++i;
    if (i >= value.size()) return std::nullopt;
    entry.nameEnd = i++;
    entry.sizeBegin = i;
    const std::optional<uint64_t> size = MegabytesAt(value, i);
    if (!size || *size == 0) return std::nullopt;
    entry.megabytes = *size;
    entry.sizeEnd = i;
    if (At(value, i, ":autoextend")) {
      entry.autoextend = true;
      i += std::string_view(":autoextend").size();
      if (At(value, i, ":max:")) {
        i += std::string_view(":max:").size();
        entry.maxBegin = i;
        const std::optional<uint64_t> max = MegabytesAt(value, i);
        if (!max || *max == 0) return std::nullopt;
        entry.maxMegabytes = *max;
        entry.maxEnd = i;
      }
      if (i != value.size()) return std::nullopt;  // only the last file extends
    }
    if (value.size() - i >= 6 && At(value, i, "new")) {
      i += 3;
      entry.raw = true;
    }
    if (At(value, i, "raw")) {
      i += 3;
      entry.raw = true;
    }
    entries.push_back(entry);
    if (i < value.size() && value[i] == ';') {
      ++i;
    } else if (i < value.size()) {
      return std::nullopt;
    }
  }
  if (entries.empty()) return std::nullopt;
  return entries;
}

// The size written the way the value wrote its unit.
Text SizeText(uint64_t megabytes, std::string_view written) {
  const char unit = written.empty() ? 0 : written.back();
  if ((unit == 'G' || unit == 'g') && megabytes % 1024 == 0) return std::to_string(megabytes / 1024) + unit;
  const bool lower = unit >= 'a' && unit <= 'z';
  return std::to_string(megabytes) + (lower ? 'm' : 'M');
}

}  // namespace

FileEdit SetInnoDbDataFileSize(std::string_view content, int line, std::string_view dataFile, uint64_t sizeBytes) {
  if (HoldsNul(content)) return Refusal(EditRefusalKind::NotText);
  const std::optional<PhysicalLine> asked = LineNumbered(PhysicalLines(content), line);
  if (!asked) return Refusal(EditRefusalKind::LineNotFound, std::to_string(line));
  const std::string_view text = asked->Text(content);
  const NumberedLine named{line, Text(text)};
  const MySqlLineParts parts = MySqlLinePartsOf(text);
  const std::string_view name = text.substr(parts.nameBegin, parts.nameEnd - parts.nameBegin);
  if (parts.kind != MySqlLineParts::Kind::Option || !parts.hasValue || OptionNameKey(name) != "innodb-data-file-path") {
    return Refusal(EditRefusalKind::NotTheLine, Text(), {named});
  }
  // The value as written (inside its quotes) and as mysqld passes it to
  // InnoDB: the files are the same, their places may differ by escapes.
  std::string_view written = text.substr(parts.valueBegin, parts.valueEnd - parts.valueBegin);
  size_t writtenAt = parts.valueBegin;
  if (written.size() >= 2 && (written[0] == '"' || written[0] == '\'') && written.back() == written[0]) {
    written = written.substr(1, written.size() - 2);
    ++writtenAt;
  }
  const std::optional<Text> read = MySqlValueAsRead(text, MySqlValueReader::Mysqld);
  const std::optional<std::vector<DataFileEntry>> writtenEntries = DataFileEntries(written);
  const std::optional<std::vector<DataFileEntry>> readEntries = read ? DataFileEntries(*read) : std::nullopt;
  if (!writtenEntries || !readEntries || writtenEntries->size() != readEntries->size()) {
    return Refusal(EditRefusalKind::ValueNotUnderstood, Text(written), {named});
  }
  const Text wanted = ToUpper(LastPathPart(dataFile));
  std::optional<size_t> target;
  for (size_t k = 0; k < readEntries->size(); ++k) {
    const DataFileEntry& entry = (*readEntries)[k];
    if (ToUpper(LastPathPart(read->substr(entry.nameBegin, entry.nameEnd - entry.nameBegin))) != wanted) continue;
    if (target) return Refusal(EditRefusalKind::DataFileAmbiguous, Text(dataFile), {named});
    target = k;
  }
  if (!target) return Refusal(EditRefusalKind::DataFileNotInValue, Text(dataFile), {named});
  const DataFileEntry& entry = (*readEntries)[*target];
  const DataFileEntry& writtenEntry = (*writtenEntries)[*target];
  if (entry.raw) return Refusal(EditRefusalKind::ValueNotUnderstood, Text(written), {named});
  const uint64_t megabytes = sizeBytes / kMegabyte;
  if (megabytes == 0 || megabytes > kMostMegabytes) return Refusal(EditRefusalKind::SizeNotWritable, std::to_string(sizeBytes));
  const bool lastExtends = *target + 1 == readEntries->size() && entry.autoextend;
  if (lastExtends && entry.maxMegabytes != 0 && entry.maxMegabytes < megabytes) {
    return Refusal(EditRefusalKind::MaximumBelowSize, read->substr(entry.maxBegin, entry.maxEnd - entry.maxBegin), {named});
  }
  if (lastExtends ? entry.megabytes <= megabytes : entry.megabytes == megabytes) return NoChange();
  const Text size = SizeText(megabytes, written.substr(writtenEntry.sizeBegin, writtenEntry.sizeEnd - writtenEntry.sizeBegin));
  const size_t begin = writtenAt + writtenEntry.sizeBegin;
  const size_t end = writtenAt + writtenEntry.sizeEnd;
  // mysqld must pass InnoDB the same value with that size in it.
  const Text after = ConcatText(text.substr(0, begin), size, text.substr(end));
  const Text expected = ConcatText(read->substr(0, entry.sizeBegin), size, read->substr(entry.sizeEnd));
  if (MySqlValueAsRead(after, MySqlValueReader::Mysqld) != expected) {
    return Refusal(EditRefusalKind::ValueNotUnderstood, Text(written), {named});
  }
  return EditOf(content, {Splice{asked->begin + begin, asked->begin + end, size}});
}
