// MySQL's option files read as mysqld reads them on Windows: which files
// from the registered command line, tables of option texts on the
// simulated file system (each case in a folder of its own, written %R in
// the texts) compared whole, where the data and the error log are, and the
// bundle's own files through ReadMySqlOptions. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_config_tree.h"
#include "platform/sim/sim_files.h"
#include "servers/mysql_options.h"
#include "simulated_machine.h"

namespace {

class MySqlOptionsTest : public SimulatedMachine {};

void CreateFileWithFolders(const Text& path, const Text& content) {
  sim::CreateDirectories(path.substr(0, path.rfind('\\')));
  sim::CreateFile(path, content);
}

struct FilesCase {
  Text commandLine;
  Text mySqlDir;
  std::vector<Text> files;
  std::vector<Text> required;
};

TEST(MySqlOptionFiles, FromTheRegisteredCommandLine) {
  const Text dir = "C:\\vemtra_pro\\Extensions\\mysql5.7.26";
  const std::vector<Text> defaults = {"C:\\Windows\\my.ini", "C:\\Windows\\my.cnf", "C:\\my.ini",
                                      "C:\\my.cnf",          dir + "\\my.ini",      dir + "\\my.cnf"};
  const auto with = [](std::vector<Text> files, const Text& last) {
    files.push_back(last);
    return files;
  };
  const FilesCase cases[] = {
      {"\"" + dir + "\\bin\\mysqld.exe\" MySQL", dir, defaults, {}},
      {"\"C:\\m\\bin\\mysqld.exe\" --defaults-file=\"C:\\m\\my.ini\" MySQL", dir, {"C:\\m\\my.ini"}, {"C:\\m\\my.ini"}},
      {"C:\\m\\bin\\mysqld.exe \"--defaults-file=C:\\m dir\\my.ini\" MySQL", dir, {"C:\\m dir\\my.ini"}, {"C:\\m dir\\my.ini"}},
      {"\"C:\\m\\bin\\mysqld.exe\" --defaults-file \"C:\\m\\my.ini\" MySQL", dir, {"C:\\m\\my.ini"}, {"C:\\m\\my.ini"}},
      {"\"C:\\m\\bin\\mysqld.exe\" MySQL --defaults-file=C:\\m\\my.ini", dir, {"C:\\m\\my.ini"}, {"C:\\m\\my.ini"}},
      {"\"C:\\m\\bin\\mysqld.exe\" MySQL --defaults-extra-file=D:\\extra.cnf", dir, with(defaults, "D:\\extra.cnf"),
       {"D:\\extra.cnf"}},
      {"\"C:\\m\\bin\\mysqld.exe\" --defaults-file=C:\\m\\my.ini --defaults-extra-file=D:\\e.cnf MySQL", dir,
       {"C:\\m\\my.ini", "D:\\e.cnf"}, {"C:\\m\\my.ini", "D:\\e.cnf"}},
      {"\"C:\\m\\bin\\mysqld.exe\" --no-defaults MySQL", dir, {}, {}},
      {"\"C:\\m\\bin\\mysqld.exe\" --defaults-file", dir, defaults, {}},
      {"\"C:\\m\\bin\\mysqld.exe\" --defaults-filex=C:\\x.ini MySQL", dir, defaults, {}},
      {"\"C:\\--defaults-file=x\\mysqld.exe\" MySQL", dir, defaults, {}},  // the program is no argument
      // A trail byte 0x5C before a quote escapes nothing.
      {"\"C:\\m\\bin\\mysqld.exe\" --defaults-file=\"C:\\m\x81\x5C\" MySQL", dir, {"C:\\m\x81\x5C"}, {"C:\\m\x81\x5C"}},
      {"mysqld.exe --defaults-file=\"C:\\a\\\\\" MySQL", dir, {"C:\\a\\"}, {"C:\\a\\"}},
      {"mysqld.exe --defaults-file=\"C:\\my \\\"q\\\".ini\" MySQL", dir, {"C:\\my \"q\".ini"}, {"C:\\my \"q\".ini"}},
      // A server in C:\ has its files once.
      {"C:\\bin\\mysqld.exe", "C:\\", {"C:\\Windows\\my.ini", "C:\\Windows\\my.cnf", "C:\\my.ini", "C:\\my.cnf"}, {}},
  };
  for (const FilesCase& c : cases) {
    EXPECT_EQ(MySqlOptionFiles(c.commandLine, c.mySqlDir, "C:\\Windows"), c.files) << c.commandLine;
    EXPECT_EQ(MySqlRequiredOptionFiles(c.commandLine), c.required) << c.commandLine;
  }
}

const char* KindName(MySqlProblemKind kind) {
  switch (kind) {
    case MySqlProblemKind::ByteOrderMark: return "ByteOrderMark";
    case MySqlProblemKind::OptionWithoutGroup: return "OptionWithoutGroup";
    case MySqlProblemKind::WrongGroupDefinition: return "WrongGroupDefinition";
    case MySqlProblemKind::IncludeWithoutArgument: return "IncludeWithoutArgument";
    case MySqlProblemKind::IncludeNotFound: return "IncludeNotFound";
    case MySqlProblemKind::IncludeDirNotFound: return "IncludeDirNotFound";
    case MySqlProblemKind::IncludeTooDeep: return "IncludeTooDeep";
    case MySqlProblemKind::EscapeInPath: return "EscapeInPath";
    case MySqlProblemKind::NotText: return "NotText";
  }
  return "?";
}

// Every option and problem as one line each: "name=value" (control
// characters as \xHH; no '=' for an option without a value), its group,
// "@3" for line 3 of my.ini or "@x.cnf:1" for another file relative to the
// case's folder, written %R in details.
std::vector<Text> Summary(const MySqlOptions& options, const Text& root) {
  const Text mainFile = root + "\\my.ini";
  const auto at = [&](const SourceLine& where) {
    const Text file = where.file == mainFile ? Text() : ReplaceText(where.file, root + "\\", "") + ":";
    return ConcatText("@", file, std::to_string(where.line));
  };
  std::vector<Text> lines;
  for (const MySqlOption& option : options.serverOptions) {
    lines.push_back(ConcatText(option.loose ? "loose " : "", option.name, option.hasValue ? "=" : "",
                               EscapeControlCharacters(option.value), " [", option.group, "] ", at(option.where)));
  }
  for (const MySqlOptionProblem& problem : options.problems) {
    lines.push_back(ConcatText("problem ", KindName(problem.kind), " ",
                               EscapeControlCharacters(ReplaceText(problem.detail, root, "%R")), " ", at(problem.where)));
  }
  for (const Text& file : options.filesRead) {
    if (file != mainFile) lines.push_back(ConcatText("read ", ReplaceText(file, root + "\\", "")));
  }
  return lines;
}

struct OptionsCase {
  const char* name;
  Text myIni;
  std::vector<std::pair<Text, Text>> otherFiles;  // paths relative to the case's folder
  std::vector<Text> extraGroups;
  std::vector<Text> expected;  // Summary()
};

void RunCases(const std::vector<OptionsCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const OptionsCase& c = cases[i];
    const Text root = ConcatText("C:\\case", std::to_string(i));
    CreateFileWithFolders(root + "\\my.ini", ReplaceText(c.myIni, "%R", root));
    for (const auto& [path, content] : c.otherFiles) {
      CreateFileWithFolders(ConcatText(root, "\\", path), ReplaceText(content, "%R", root));
    }
    const MySqlOptions options = ReadMySqlOptions({root + "\\absent.ini", root + "\\my.ini"}, c.extraGroups);
    EXPECT_EQ(Summary(options, root), c.expected) << c.name;
  }
}

TEST_F(MySqlOptionsTest, OptionForms) {
  RunCases({
      {"groups, names, values, comments",
       "# comment\n"
       "; comment\n"
       "[mysqld]\n"
       "port\n"
       "port=3307\r\n"
       "  Port = 3308  \n"
       "basedir = \"C:/mysql 5.7\"\n"
       "datadir='C:\\data'\n"
       "log_error = err.log # comment\n"
       "skip-name-resolve#comment\n"
       "loose-innodb_buffer_pool_size=64M\n"
       "character-set-server=utf8 ; not a comment\n"
       "init-connect=\"SET NAMES utf8 # kept\"\n"
       "init-file='it''s # kept'\n"
       "[client]\n"
       "port=9999\n"
       "[ MYSQLD ]\n"
       "sql_mode=\"\"\n"
       "tmpdir=\"\n"
       "[Server]   # the server group\n"
       "max_connections=10\n"
       "[mysqld-5.7]\n"
       "max_connections=20\n",
       {},
       {},
       {
           "port [mysqld] @4",
           "port=3307 [mysqld] @5",
           "port=3308 [mysqld] @6",
           "basedir=C:/mysql 5.7 [mysqld] @7",
           "datadir=C:\\data [mysqld] @8",
           "log-error=err.log [mysqld] @9",
           "skip-name-resolve [mysqld] @10",
           "loose innodb-buffer-pool-size=64M [mysqld] @11",
           "character-set-server=utf8 ; not a comment [mysqld] @12",
           "init-connect=SET NAMES utf8 # kept [mysqld] @13",
           "init-file=it''s # kept [mysqld] @14",
           "sql-mode= [MYSQLD] @18",
           "tmpdir=\" [MYSQLD] @19",  // a lone quote stays
           "max-connections=10 [Server] @21",
       }},
      {"the service's group and the version's group when asked for",
       "[mysqld]\nport=3307\n[MySQL]\nport=3308\n[mysqld-5.7]\nport=3309\n[mysqld-8.0]\nport=3310\n",
       {},
       {"mysqld-5.7", "mysql"},
       {"port=3307 [mysqld] @2", "port=3308 [MySQL] @4", "port=3309 [mysqld-5.7] @6"}},
  });
}

TEST_F(MySqlOptionsTest, EscapeSequences) {
  RunCases({
      {"escapes interpreted, other backslashes kept; a path holding one is a problem",
       "[mysqld]\n"
       "basedir=C:\\mysql\\5.7\n"
       "datadir=C:\\new\\data\n"
       "tmpdir=\"C:\\\\temp\\\\\"\n"
       "log-error=C:\\logs\\server.err\n"
       "init-connect=a\\tb\\sc\n"
       "plugin_dir=C:\\plugins\\\n"
       "innodb_data_home_dir = C:\\bin\\\n"
       "secure-file-priv=\"C:\\rdir\"\n"
       "general_log_file=D:\\\x81\x5Cnote.log\n",
       {},
       {},
       {
           "basedir=C:\\mysql\\5.7 [mysqld] @2",
           "datadir=C:\\x0Aew\\data [mysqld] @3",
           "tmpdir=C:\\temp\\ [mysqld] @4",
           "log-error=C:\\logs erver.err [mysqld] @5",
           "init-connect=a\\x09b c [mysqld] @6",
           "plugin-dir=C:\\plugins\\ [mysqld] @7",
           "innodb-data-home-dir=C:\\x08in\\ [mysqld] @8",
           "secure-file-priv=C:\\x0Ddir [mysqld] @9",
           "general-log-file=D:\\\x81\x5Cnote.log [mysqld] @10",  // a trail byte 0x5C escapes nothing
           "problem EscapeInPath C:\\new\\data @3",
           "problem EscapeInPath C:\\logs\\server.err @5",
           "problem EscapeInPath C:\\bin\\ @8",
           "problem EscapeInPath \"C:\\rdir\" @9",
       }},
  });
}

TEST_F(MySqlOptionsTest, LinesThatStopMysqld) {
  RunCases({
      {"byte order mark, option before any group, malformed group",
       "\xEF\xBB\xBFport=1\n"
       "[mysqld\n"
       "port=2\n"
       "[mysqld]\n"
       "port=3\n",
       {},
       {},
       {
           "port=3 [mysqld] @5",
           "problem ByteOrderMark  @1",
           "problem OptionWithoutGroup port @1",
           "problem WrongGroupDefinition [mysqld @2",
           "problem OptionWithoutGroup port @3",
       }},
  });
}

TEST_F(MySqlOptionsTest, Includes) {
  RunCases({
      {"!include and !includedir, in place",
       "[mysqld]\n"
       "port=3307\n"
       "!include %R\\extra.cnf\n"
       "!includedir %R\\conf.d\n"
       "!include %R\\missing.cnf\n"
       "!includedir %R\\nodir\n"
       "  !  include %R\\spaced.cnf\n"
       "!includes %R\\extra.cnf\n"
       "!include\n"
       "datadir=D:\\data\n"
       "!include",  // no line end: mysqld takes no directive
       {
           {"extra.cnf", "port=1\n[mysqld]\nport=3308\n"},
           {"spaced.cnf", "[mysqld]\nport=3309\n"},
           {"conf.d\\b.cnf", "[mysqld]\nmax_connections=5\n"},
           {"conf.d\\a.ini", "[server]\nmax_connections=4\n"},
           {"conf.d\\c.txt", "[mysqld]\nport=1\n"},
           {"conf.d\\d.ini.bak", "[mysqld]\nport=1\n"},
       },
       {},
       {
           "port=3307 [mysqld] @2",
           "max-connections=4 [server] @conf.d\\a.ini:2",
           "max-connections=5 [mysqld] @conf.d\\b.cnf:2",
           "port=3309 [mysqld] @spaced.cnf:2",
           "datadir=D:\\data [mysqld] @10",  // the group of my.ini goes on after its includes
           "problem OptionWithoutGroup port @extra.cnf:1",  // and ends extra.cnf, as it does in mysqld
           "problem IncludeNotFound %R\\missing.cnf @5",
           "problem IncludeDirNotFound %R\\nodir @6",
           "problem IncludeWithoutArgument !include @9",
           "read extra.cnf",
           "read conf.d\\a.ini",
           "read conf.d\\b.cnf",
           "read spaced.cnf",
       }},
  });
}

// mysqld follows a file that includes itself, directly or through others,
// until it is included kMaxMySqlIncludeDepth deep; there it skips the
// directive with a warning and starts.
TEST_F(MySqlOptionsTest, IncludeLoopAsMysqldFollowsIt) {
  RunCases({
      {"through another file",
       "[mysqld]\n"
       "port=3307\n"
       "!include %R\\b.cnf\n",
       {{"b.cnf", "[mysqld]\nport=3308\n!include %R\\my.ini\n"}},
       {},
       {
           "port=3307 [mysqld] @2", "port=3308 [mysqld] @b.cnf:2",  // my.ini at depths 0, 2, ... 10
           "port=3307 [mysqld] @2", "port=3308 [mysqld] @b.cnf:2",
           "port=3307 [mysqld] @2", "port=3308 [mysqld] @b.cnf:2",
           "port=3307 [mysqld] @2", "port=3308 [mysqld] @b.cnf:2",
           "port=3307 [mysqld] @2", "port=3308 [mysqld] @b.cnf:2",
           "port=3307 [mysqld] @2",
           "problem IncludeTooDeep !include %R\\b.cnf @3",
           "read b.cnf",
       }},
  });
  const Text root = "C:\\case0";
  const MySqlOptions options = ReadMySqlOptions({root + "\\my.ini"});
  ASSERT_EQ(options.problems.size(), 1u);
  EXPECT_FALSE(options.problems[0].stopsServer);
  EXPECT_TRUE(options.readingLimits.empty());
  EXPECT_EQ(options.Last("port")->value, "3307");
}

// Files that include a folder of files that each include it again: read
// again until mysqld's depth, each warning listed once, the reading
// bounded.
TEST(MySqlOptionIncludes, FilesIncludingTheirFolderAreBounded) {
  for (int filesInFolder : {2, 3}) {
    MemoryConfigTree tree;
    tree.Add("C:\\m\\my.ini", "[mysqld]\n!includedir C:\\m\\conf.d\n");
    for (int i = 0; i < filesInFolder; ++i) {
      tree.Add(ConcatText("C:\\m\\conf.d\\", std::to_string(i), ".cnf"), "[mysqld]\nport=3307\n!includedir C:\\m\\conf.d\n");
    }
    const MySqlOptions options = ParseMySqlOptions({"C:\\m\\my.ini"}, tree.Access());
    ASSERT_EQ(options.problems.size(), static_cast<size_t>(filesInFolder)) << filesInFolder;
    for (const MySqlOptionProblem& problem : options.problems) {
      EXPECT_EQ(problem.kind, MySqlProblemKind::IncludeTooDeep) << filesInFolder;
      EXPECT_FALSE(problem.stopsServer) << filesInFolder;
    }
    EXPECT_EQ(options.filesRead.size(), static_cast<size_t>(filesInFolder + 1)) << filesInFolder;
    // 2 + 4 + ... + 1024 reads stay within the bound; 3 + 9 + ... + 59049 do not.
    if (filesInFolder == 2) {
      EXPECT_TRUE(options.readingLimits.empty());
    } else {
      ASSERT_EQ(options.readingLimits.size(), 1u);
      EXPECT_EQ(options.readingLimits[0].kind, ReadingLimitKind::FilesBound);
      EXPECT_EQ(options.readingLimits[0].done, static_cast<uint64_t>(kMaxConfigFileReads));
    }
  }
}

// What stops mysqld and what does not: an error in a file of its list ends
// it, the same error in an included file ends only that file.
TEST_F(MySqlOptionsTest, ProblemsSayWhetherMysqldStops) {
  struct StopCase {
    const char* name;
    Text myIni;
    std::vector<std::pair<Text, Text>> otherFiles;
    MySqlProblemKind kind;
    bool stops;
    std::vector<Text> ports;  // the values of port read, in order
  };
  const StopCase cases[] = {
      {"byte order mark", "\xEF\xBB\xBF[mysqld]\nport=3307\n", {}, MySqlProblemKind::ByteOrderMark, true, {"3307"}},
      {"byte order mark, included", "[mysqld]\n!include %R\\x.cnf\nport=3307\n",
       {{"x.cnf", "\xEF\xBB\xBF[mysqld]\nport=1\n"}}, MySqlProblemKind::ByteOrderMark, false, {"3307"}},
      {"option without group", "port=1\n[mysqld]\nport=3307\n", {}, MySqlProblemKind::OptionWithoutGroup, true,
       {"3307"}},
      {"wrong group, included", "[mysqld]\n!include %R\\x.cnf\nport=3307\n",
       {{"x.cnf", "[mysqld]\nport=2\n[mysqld\nport=1\n"}}, MySqlProblemKind::WrongGroupDefinition, false,
       {"2", "3307"}},
      {"!includedir of no folder", "[mysqld]\n!includedir %R\\none\nport=3307\n", {},
       MySqlProblemKind::IncludeDirNotFound, true, {"3307"}},
      {"!includedir of no folder, included", "[mysqld]\n!include %R\\x.cnf\nport=3307\n",
       {{"x.cnf", "[mysqld]\n!includedir %R\\none\nport=1\n"}}, MySqlProblemKind::IncludeDirNotFound, false,
       {"3307"}},
      {"!include without its file", "[mysqld]\n!include \nport=3307\n", {},
       MySqlProblemKind::IncludeWithoutArgument, true, {"3307"}},
      {"!include of no file", "[mysqld]\n!include %R\\none.cnf\nport=3307\n", {}, MySqlProblemKind::IncludeNotFound,
       false, {"3307"}},
      {"saved as UTF-16", Text("[\0m\0y\0s\0q\0l\0d\0]\0\r\0\n\0", 20), {}, MySqlProblemKind::NotText, true, {}},
      {"a path with an escape", "[mysqld]\ndatadir=C:\\new\nport=3307\n", {}, MySqlProblemKind::EscapeInPath, false,
       {"3307"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const StopCase& c = cases[i];
    const Text root = ConcatText("C:\\stop", std::to_string(i));
    CreateFileWithFolders(root + "\\my.ini", ReplaceText(c.myIni, "%R", root));
    for (const auto& [path, content] : c.otherFiles) {
      CreateFileWithFolders(ConcatText(root, "\\", path), ReplaceText(content, "%R", root));
    }
    const MySqlOptions options = ReadMySqlOptions({root + "\\my.ini"});
    ASSERT_EQ(options.problems.size(), 1u) << c.name;
    EXPECT_EQ(options.problems[0].kind, c.kind) << c.name;
    EXPECT_EQ(options.problems[0].stopsServer, c.stops) << c.name;
    std::vector<Text> ports;
    for (const MySqlOption& option : options.serverOptions) {
      if (option.name == "port") ports.push_back(option.value);
    }
    EXPECT_EQ(ports, c.ports) << c.name;
  }
}

TEST_F(MySqlOptionsTest, Bounds) {
  const int files = kMaxMySqlIncludeDepth + 3;
  for (int i = 0; i < files; ++i) {
    CreateFileWithFolders(ConcatText("C:\\deep\\f", std::to_string(i), ".cnf"),
                          ConcatText("[mysqld]\nport=", std::to_string(i), "\n!include C:\\deep\\f", std::to_string(i + 1), ".cnf\n"));
  }
  MySqlOptions options = ReadMySqlOptions({"C:\\deep\\f0.cnf"});
  ASSERT_EQ(options.problems.size(), 1u);
  EXPECT_EQ(options.problems[0].kind, MySqlProblemKind::IncludeTooDeep);
  EXPECT_EQ(options.problems[0].where.file, ConcatText("C:\\deep\\f", std::to_string(kMaxMySqlIncludeDepth), ".cnf"));
  EXPECT_EQ(options.filesRead.size(), static_cast<size_t>(kMaxMySqlIncludeDepth + 1));

  // Saved as UTF-16.
  CreateFileWithFolders("C:\\m\\my.ini", Text("[\0m\0y\0s\0q\0l\0d\0]\0\r\0\n\0", 20));
  options = ReadMySqlOptions({"C:\\m\\my.ini"});
  ASSERT_EQ(options.problems.size(), 1u);
  EXPECT_EQ(options.problems[0].kind, MySqlProblemKind::NotText);
  EXPECT_EQ(options.problems[0].where.line, 1);

  Text ungrouped;
  for (size_t i = 0; i < kMaxConfigProblems + 10; ++i) ungrouped += "port=1\n";
  CreateFileWithFolders("C:\\m\\my.ini", ungrouped + "[mysqld]\nport=3307\n");
  options = ReadMySqlOptions({"C:\\m\\my.ini"});
  EXPECT_EQ(options.problems.size(), kMaxConfigProblems);
  ASSERT_EQ(options.readingLimits.size(), 1u);
  EXPECT_EQ(options.readingLimits[0].kind, ReadingLimitKind::ProblemsBound);
  ASSERT_EQ(options.serverOptions.size(), 1u);  // the reading went on
  EXPECT_EQ(options.serverOptions[0].value, "3307");
}

// An option file over the bound (here 50 MB) is read up to it: its options
// there count, and the reading says where it stopped.
TEST(MySqlOptionFile, LargeFileIsReadUpToTheBound) {
  Text large = "[mysqld]\nport=3307\n";
  const Text filler = "# a comment line of the option file, repeated again and again\n";
  large.reserve(50u * 1024 * 1024 + filler.size());
  while (large.size() < 50u * 1024 * 1024) large += filler;
  large += "port=3308\n";
  MemoryConfigTree tree;
  tree.Add("C:\\m\\my.ini", large);
  const MySqlOptions options = ParseMySqlOptions({"C:\\m\\my.ini"}, tree.Access());
  EXPECT_EQ(options.filesRead, std::vector<Text>{"C:\\m\\my.ini"});
  EXPECT_TRUE(options.problems.empty());
  ASSERT_EQ(options.serverOptions.size(), 1u);
  EXPECT_EQ(options.serverOptions[0].value, "3307");
  ASSERT_EQ(options.readingLimits.size(), 1u);
  EXPECT_EQ(options.readingLimits[0].kind, ReadingLimitKind::FileCut);
  EXPECT_LE(options.readingLimits[0].done, kMaxConfigFileBytes);
  EXPECT_EQ(options.readingLimits[0].whole, large.size());
}

MySqlOption Option(const Text& name, const Text& value, int line, bool hasValue = true) {
  return MySqlOption{name, value, hasValue, false, "mysqld", SourceLine{"C:\\m\\my.ini", line, name + "=" + value}};
}

TEST(MySqlOptions, LastWins) {
  MySqlOptions options;
  options.serverOptions = {Option("port", "3307", 2), Option("datadir", "D:\\d", 3), Option("port", "3308", 4)};
  EXPECT_EQ(options.Last("port")->value, "3308");
  EXPECT_EQ(options.Last("DataDir")->where.line, 3);
  EXPECT_EQ(options.Last("log_error"), std::nullopt);
}

struct PlacesCase {
  std::vector<MySqlOption> options;
  Text basedir, datadir, errorLog;
  uint16_t port;
  std::vector<int> lines;  // of basedir, datadir, port, log-error; 0 for none
};

TEST(MySqlPlaces, AsMysqldWorksThemOut) {
  const Text dir = "C:\\vemtra_pro\\Extensions\\mysql5.7.26";
  const PlacesCase cases[] = {
      {{}, dir, dir + "\\data", dir + "\\data\\PC1.err", 3306, {0, 0, 0, 0}},
      {{Option("basedir", "C:/other", 1)}, "C:\\other", "C:\\other\\data", "C:\\other\\data\\PC1.err", 3306, {1, 0, 0, 0}},
      {{Option("basedir", "C:/other", 1), Option("datadir", "mydata", 2)},
       "C:\\other", "C:\\other\\mydata", "C:\\other\\mydata\\PC1.err", 3306, {1, 2, 0, 0}},
      {{Option("datadir", "D:/data/", 2)}, dir, "D:\\data\\", "D:\\data\\PC1.err", 3306, {0, 2, 0, 0}},
      {{Option("log-error", "", 5, false)}, dir, dir + "\\data", dir + "\\data\\PC1.err", 3306, {0, 0, 0, 5}},
      {{Option("log-error", "", 5)}, dir, dir + "\\data", dir + "\\data\\PC1.err", 3306, {0, 0, 0, 5}},
      {{Option("log-error", "mysql", 5)}, dir, dir + "\\data", dir + "\\data\\mysql.err", 3306, {0, 0, 0, 5}},
      {{Option("log-error", "logs/error.log", 5)}, dir, dir + "\\data", dir + "\\data\\logs\\error.log", 3306, {0, 0, 0, 5}},
      {{Option("log-error", "D:\\logs.d\\mysql", 5)}, dir, dir + "\\data", "D:\\logs.d\\mysql.err", 3306, {0, 0, 0, 5}},
      {{Option("port", "3307", 4)}, dir, dir + "\\data", dir + "\\data\\PC1.err", 3307, {0, 0, 4, 0}},
      {{Option("port", "0", 4)}, dir, dir + "\\data", dir + "\\data\\PC1.err", 3306, {0, 0, 4, 0}},
      {{Option("port", "33o6", 4)}, dir, dir + "\\data", dir + "\\data\\PC1.err", 0, {0, 0, 4, 0}},
      {{Option("port", "70000", 4)}, dir, dir + "\\data", dir + "\\data\\PC1.err", 0, {0, 0, 4, 0}},
  };
  const auto lineOf = [](const std::optional<SourceLine>& where) { return where ? where->line : 0; };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PlacesCase& c = cases[i];
    MySqlOptions options;
    options.serverOptions = c.options;
    const MySqlPlaces places = PlacesOf(options, dir, "PC1");
    EXPECT_EQ(places.basedir, c.basedir) << i;
    EXPECT_EQ(places.datadir, c.datadir) << i;
    EXPECT_EQ(places.errorLog, c.errorLog) << i;
    EXPECT_EQ(places.port, c.port) << i;
    EXPECT_EQ((std::vector<int>{lineOf(places.basedirWhere), lineOf(places.datadirWhere), lineOf(places.portWhere),
                                lineOf(places.errorLogWhere)}),
              c.lines)
        << i;
  }
}

// The bundle's MySQL with a my.ini of its own and one left in C:\ by
// another installation: mysqld reads both, the bundle's last.
TEST_F(MySqlOptionsTest, BundleFiles) {
  const Text dir = "C:\\vemtra_pro\\Extensions\\mysql5.7.26";
  CreateFileWithFolders(dir + "\\bin\\mysqld.exe", "");
  CreateFileWithFolders("C:\\Windows\\notepad.exe", "");
  CreateFileWithFolders("C:\\my.ini", "[mysqld]\r\nport=3310\r\ndatadir=C:/old/data\r\n");
  CreateFileWithFolders(dir + "\\my.ini",
                        "[mysqld]\r\n"
                        "basedir=\"C:/vemtra_pro/Extensions/mysql5.7.26\"\r\n"
                        "port=3307\r\n"
                        "log-error=mysql_error\r\n");

  const std::vector<Text> files = MySqlOptionFiles("\"" + dir + "\\bin\\mysqld.exe\" MySQL", dir, "C:\\Windows");
  const MySqlOptions options = ReadMySqlOptions(files);
  EXPECT_EQ(options.filesRead, (std::vector<Text>{"C:\\my.ini", dir + "\\my.ini"}));
  EXPECT_TRUE(options.problems.empty());

  const MySqlPlaces places = PlacesOf(options, dir, "DESKTOP-1");
  EXPECT_EQ(places.basedir, dir);
  EXPECT_EQ(places.datadir, "C:\\old\\data");
  EXPECT_EQ(places.datadirWhere, (SourceLine{"C:\\my.ini", 3, "datadir=C:/old/data"}));
  EXPECT_EQ(places.port, 3307);
  EXPECT_EQ(places.portWhere, (SourceLine{dir + "\\my.ini", 3, "port=3307"}));
  EXPECT_EQ(places.errorLog, "C:\\old\\data\\mysql_error.err");
}

}  // namespace
