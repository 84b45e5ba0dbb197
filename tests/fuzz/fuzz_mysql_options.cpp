// The MySQL option file reader on any bytes: the input, split at 0x1F
// bytes, gives up to four option files in memory (the first two listed for
// reading, the others only to be included), the first file doubling as
// the registered command line. The reader must end, bounded, with every
// line it names within a file and holding what that line holds.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "server_files_fuzz.h"
#include "servers/mysql_options.h"
#include "support/files.h"

namespace {

constexpr char kSeparator = '\x1F';
const char* const kPaths[] = {
    "C:\\m\\my.ini",
    "C:\\m\\my.cnf",
    "C:\\m\\conf.d\\a.cnf",
    "C:\\m\\conf.d\\b.ini",
};

struct MemoryFile {
  Text path;
  Text content;
};

// The folders are those that hold a file; every path compares in any
// letter case and spelling, as on Windows.
ConfigAccess MemoryAccess(const std::vector<MemoryFile>& files) {
  ConfigAccess access;
  access.read = [&files](const Text& path) -> std::optional<Text> {
    for (const MemoryFile& file : files) {
      if (SameWindowsPath(file.path, path)) return file.content;
    }
    return std::nullopt;
  };
  access.isDirectory = [&files](const Text& path) {
    return std::any_of(files.begin(), files.end(), [&](const MemoryFile& file) {
      return IsPathInside(file.path, path) && !SameWindowsPath(file.path, path);
    });
  };
  access.list = [&files](const Text& folder, const Text& pattern) {
    std::vector<Text> names;
    const Text prefix = NormalisedPath(folder) + "\\";
    for (const MemoryFile& file : files) {
      const Text path = NormalisedPath(file.path);
      if (path.compare(0, prefix.size(), prefix) != 0) continue;
      // The paths of the tree are spelled plainly: the normalised one lines up with it.
      const Text name = file.path.substr(prefix.size(), path.find('\\', prefix.size()) - prefix.size());
      if (MatchesWildcard(name, pattern) && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end(), [](const Text& a, const Text& b) { return ToUpper(a) < ToUpper(b); });
    return names;
  };
  return access;
}

// Line `number` (1-based) of the content as the reader gives it: without
// its line end, and without a byte order mark on the first line.
std::string_view PhysicalLine(std::string_view content, int number) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  size_t begin = 0;
  for (int i = 1; i < number; ++i) begin = content.find('\n', begin) + 1;
  std::string_view line = content.substr(begin, content.find('\n', begin) - begin);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void CheckLine(const SourceLine& where, const std::vector<MemoryFile>& files, bool evidenceMayBeEmpty) {
  const auto file = std::find_if(files.begin(), files.end(), [&](const MemoryFile& f) { return SameWindowsPath(f.path, where.file); });
  FUZZ_CHECK(file != files.end());
  const int lineCount = 1 + static_cast<int>(std::count(file->content.begin(), file->content.end(), '\n'));
  FUZZ_CHECK(where.line >= 1 && where.line <= lineCount);
  if (!(evidenceMayBeEmpty && where.text.empty())) FUZZ_CHECK(where.text == PhysicalLine(file->content, where.line));
}

void FuzzMySqlOptions(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<MemoryFile> files;
  size_t begin = 0;
  for (const char* path : kPaths) {
    if (begin > input.size()) break;
    const size_t end = std::min(input.find(kSeparator, begin), input.size());
    files.push_back(MemoryFile{path, Text(input.substr(begin, end - begin))});
    begin = end + 1;
  }

  const Text commandLine = files[0].content;
  const std::vector<Text> optionFiles = MySqlOptionFiles(commandLine, "C:\\m", "C:\\Windows");
  FUZZ_CHECK(optionFiles.size() <= 7);
  FUZZ_CHECK(MySqlRequiredOptionFiles(commandLine).size() <= 2);

  const ConfigAccess access = MemoryAccess(files);
  const MySqlOptions options = ParseMySqlOptions({kPaths[0], kPaths[1]}, access, {"MySQL"});
  FUZZ_CHECK(options.filesRead.size() <= files.size());
  FUZZ_CHECK(options.problems.size() <= kMaxMySqlProblems + 1);
  size_t totalLines = 0;
  for (const MemoryFile& file : files) totalLines += 1 + std::count(file.content.begin(), file.content.end(), '\n');
  FUZZ_CHECK(options.serverOptions.size() <= totalLines * static_cast<size_t>(kMaxMySqlFileReads));
  for (const MySqlOption& option : options.serverOptions) {
    CheckLine(option.where, files, false);
    FUZZ_CHECK(option.value.size() <= option.where.text.size());
    FUZZ_CHECK(option.name.size() <= option.where.text.size());
  }
  for (const MySqlOptionProblem& problem : options.problems) CheckLine(problem.where, files, true);

  const MySqlPlaces places = PlacesOf(options, "C:\\m", "PC");
  FUZZ_CHECK(!places.datadir.empty() && !places.errorLog.empty());
  FUZZ_CHECK(places.port != 0 || places.portWhere.has_value());
}

const bool registered = RegisterServerFilesFuzzEntry("mysql_options", &FuzzMySqlOptions);

}  // namespace
