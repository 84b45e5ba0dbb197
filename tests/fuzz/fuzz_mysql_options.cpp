// The MySQL option file reader on any bytes: the input, split at 0x1F
// bytes, gives up to four option files in memory (the first two listed for
// reading, the others only to be included), the first file doubling as
// the registered command line. The reader must end, bounded, with every
// line it names within a file and holding what that line holds.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config_fuzz_support.h"
#include "server_files_fuzz.h"
#include "servers/mysql_options.h"
#include "support/files.h"

namespace {

using namespace config_fuzz;

constexpr char kSeparator = '\x1F';
const char* const kPaths[] = {
    "C:\\m\\my.ini",
    "C:\\m\\my.cnf",
    "C:\\m\\conf.d\\a.cnf",
    "C:\\m\\conf.d\\b.ini",
};

void CheckLine(const SourceLine& where, const std::vector<MemoryFile>& files, bool evidenceMayBeEmpty) {
  const auto file = std::find_if(files.begin(), files.end(), [&](const MemoryFile& f) { return SameWindowsPath(f.path, where.file); });
  FUZZ_CHECK(file != files.end());
  const int lineCount = 1 + static_cast<int>(std::count(file->content.begin(), file->content.end(), '\n'));
  FUZZ_CHECK(where.line >= 1 && where.line <= lineCount);
  if (!(evidenceMayBeEmpty && where.text.empty())) FUZZ_CHECK(where.text == PhysicalLine(file->content, where.line));
}

void FuzzMySqlOptions(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<MemoryFile> files = FilesOf(input, kSeparator, kPaths);

  const Text commandLine = files[0].content;
  const std::vector<Text> optionFiles = MySqlOptionFiles(commandLine, "C:\\m", "C:\\Windows");
  FUZZ_CHECK(optionFiles.size() <= 7);
  FUZZ_CHECK(MySqlRequiredOptionFiles(commandLine).size() <= 2);

  const MemoryConfigTree tree = TreeOf(files);
  const MySqlOptions options = ParseMySqlOptions({kPaths[0], kPaths[1]}, tree.Access(), {"MySQL"});
  FUZZ_CHECK(options.filesRead.size() <= files.size());
  FUZZ_CHECK(options.problems.size() <= kMaxConfigProblems);
  FUZZ_CHECK(options.serverOptions.size() <= static_cast<size_t>(kMaxConfigLines));
  // Files this small are read whole; files that include each other are
  // read again, until a bound of the reading or mysqld's depth ends it.
  for (const ReadingLimit& limit : options.readingLimits) {
    FUZZ_CHECK(limit.kind != ReadingLimitKind::FileCut && limit.kind != ReadingLimitKind::LineTooLong);
    if (limit.where.line != 0) CheckLine(limit.where, files, true);
  }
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
