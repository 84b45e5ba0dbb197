// The Apache configuration reader on any bytes: the input, split at 0x1F
// bytes, gives up to four files of an Apache tree in memory (httpd.conf
// first); the reader must end, bounded, with every line it names within a
// file of the tree and holding what that line holds.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "server_files_fuzz.h"
#include "servers/apache_config.h"
#include "support/files.h"

namespace {

constexpr char kSeparator = '\x1F';
const char* const kPaths[] = {
    "C:\\ap\\conf\\httpd.conf",
    "C:\\ap\\conf\\extra\\httpd-ssl.conf",
    "C:\\ap\\conf\\extra\\b.conf",
    "C:\\ap\\vhosts\\v.conf",
};

struct MemoryFile {
  Text path;
  Text content;
};

// The tree's folders are those that hold a file; every path compares in
// any letter case and spelling, as on Windows.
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
  access.environment = [](const Text& name) -> std::optional<Text> {
    if (name == "ENVVAR") return Text("C:/ap");
    return std::nullopt;
  };
  return access;
}

// Line `number` (1-based) of the content, without its line end, and
// without a byte order mark on the first line.
std::string_view PhysicalLine(std::string_view content, int number) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  size_t begin = 0;
  for (int i = 1; i < number; ++i) begin = content.find('\n', begin) + 1;
  std::string_view line = content.substr(begin, content.find('\n', begin) - begin);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void CheckLine(const SourceLine& where, const std::vector<MemoryFile>& files) {
  const auto file = std::find_if(files.begin(), files.end(), [&](const MemoryFile& f) { return SameWindowsPath(f.path, where.file); });
  FUZZ_CHECK(file != files.end());
  const int lineCount = 1 + static_cast<int>(std::count(file->content.begin(), file->content.end(), '\n'));
  FUZZ_CHECK(where.line >= 1 && where.line <= lineCount);
  FUZZ_CHECK(where.text.size() <= kMaxApacheLineBytes);
  // A line joined with the next ones starts as written up to its
  // continuing backslash.
  const std::string_view physical = PhysicalLine(file->content, where.line);
  const size_t backslash = physical.rfind('\\');
  const std::string_view ownPart = physical.substr(0, backslash);
  const size_t common = std::min(where.text.size(), ownPart.size());
  FUZZ_CHECK(where.text.compare(0, common, ownPart.substr(0, common)) == 0);
}

void FuzzApacheConfig(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<MemoryFile> files;
  size_t begin = 0;
  for (const char* path : kPaths) {
    if (begin > input.size()) break;
    const size_t end = std::min(input.find(kSeparator, begin), input.size());
    files.push_back(MemoryFile{path, Text(input.substr(begin, end - begin))});
    begin = end + 1;
  }
  const ConfigAccess access = MemoryAccess(files);
  const ApacheConfig config = ParseApacheConfig(kPaths[0], "C:\\ap", access);

  FUZZ_CHECK(config.found);
  FUZZ_CHECK(!config.filesRead.empty() && config.filesRead[0] == kPaths[0]);
  FUZZ_CHECK(config.filesRead.size() <= files.size());
  FUZZ_CHECK(config.problems.size() <= kMaxApacheProblems + 1);
  FUZZ_CHECK(config.listens.size() + config.modules.size() <= static_cast<size_t>(kMaxApacheLines));
  FUZZ_CHECK(!config.effectiveServerRoot.empty());
  for (const ApacheListen& listen : config.listens) {
    FUZZ_CHECK(listen.port >= 1);
    CheckLine(listen.where, files);
  }
  for (const ApacheModule& module : config.modules) CheckLine(module.file.where, files);
  for (const std::optional<ApachePath>* path : {&config.serverRoot, &config.documentRoot, &config.errorLog}) {
    if (*path) CheckLine((*path)->where, files);
  }
  for (const ApacheConfigProblem& problem : config.problems) CheckLine(problem.where, files);
  (void)config.ErrorLogFile();
}

const bool registered = RegisterServerFilesFuzzEntry("apache_config", &FuzzApacheConfig);

}  // namespace
