// The Apache configuration reader on any bytes: the input, split at 0x1F
// bytes, gives up to four files of an Apache tree in memory (httpd.conf
// first); the reader must end, bounded, with every line it names within a
// file of the tree and holding what that line holds.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config_fuzz_support.h"
#include "server_files_fuzz.h"
#include "servers/apache_config.h"
#include "support/files.h"

namespace {

using namespace config_fuzz;

constexpr char kSeparator = '\x1F';
const char* const kPaths[] = {
    "C:\\ap\\conf\\httpd.conf",
    "C:\\ap\\conf\\extra\\httpd-ssl.conf",
    "C:\\ap\\conf\\extra\\b.conf",
    "C:\\ap\\vhosts\\v.conf",
};

// The tree's files, with one variable in the environment.
ConfigAccess AccessWithVariable(const MemoryConfigTree& tree) {
  ConfigAccess access = tree.Access();
  access.environment = [](const Text& name) -> std::optional<Text> {
    if (name == "ENVVAR") return Text("C:/ap");
    return std::nullopt;
  };
  return access;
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
  const std::vector<MemoryFile> files = FilesOf(input, kSeparator, kPaths);
  const MemoryConfigTree tree = TreeOf(files);
  const ApacheConfig config = ParseApacheConfig(kPaths[0], "C:\\ap", AccessWithVariable(tree));

  FUZZ_CHECK(config.found);
  FUZZ_CHECK(!config.filesRead.empty() && config.filesRead[0] == kPaths[0]);
  FUZZ_CHECK(config.filesRead.size() <= files.size());
  FUZZ_CHECK(config.problems.size() <= kMaxConfigProblems);
  FUZZ_CHECK(config.listens.size() + config.modules.size() <= static_cast<size_t>(kMaxConfigLines));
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
  // Files this small are read whole: a limit can only be a line too long
  // or the problems bound, each at a line of the tree.
  for (const ReadingLimit& limit : config.readingLimits) {
    FUZZ_CHECK(limit.kind == ReadingLimitKind::LineTooLong || limit.kind == ReadingLimitKind::ProblemsBound);
    CheckLine(limit.where, files);
  }
  (void)config.ErrorLogFile();
}

const bool registered = RegisterServerFilesFuzzEntry("apache_config", &FuzzApacheConfig);

}  // namespace
