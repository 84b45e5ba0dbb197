// Apache's configuration read as Apache 2.4 on Windows reads it: tables of
// configuration texts on the simulated file system, each case in a folder
// of its own (written %R in the texts), its facts and problems compared
// whole; then the bounds, and the bundle's own tree through
// ReadApacheConfig. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "memory_config_tree.h"
#include "platform/sim/sim_files.h"
#include "servers/apache_config.h"
#include "simulated_machine.h"

namespace {

class ApacheConfigTest : public SimulatedMachine {};

struct FileText {
  Text path;  // relative to the case's folder
  Text content;
};

void CreateFileWithFolders(const Text& path, const Text& content) {
  sim::CreateDirectories(path.substr(0, path.rfind('\\')));
  sim::CreateFile(path, content);
}

const char* KindName(ApacheProblemKind kind) {
  switch (kind) {
    case ApacheProblemKind::UndefinedVariable: return "UndefinedVariable";
    case ApacheProblemKind::MissingArgument: return "MissingArgument";
    case ApacheProblemKind::ServerRootNotDirectory: return "ServerRootNotDirectory";
    case ApacheProblemKind::IncludeNotFound: return "IncludeNotFound";
    case ApacheProblemKind::IncludeNoMatch: return "IncludeNoMatch";
    case ApacheProblemKind::IncludeTooDeep: return "IncludeTooDeep";
    case ApacheProblemKind::IncludeLoop: return "IncludeLoop";
    case ApacheProblemKind::SectionNotClosed: return "SectionNotClosed";
    case ApacheProblemKind::SectionMismatch: return "SectionMismatch";
    case ApacheProblemKind::SectionMalformed: return "SectionMalformed";
    case ApacheProblemKind::InvalidListen: return "InvalidListen";
    case ApacheProblemKind::NotAllowedInSection: return "NotAllowedInSection";
    case ApacheProblemKind::NotText: return "NotText";
  }
  return "?";
}

// Every fact and problem as one line each, the case's folder written %R;
// where each comes from as "@:3" for line 3 of the main file, or
// "@conf\x.conf:1", relative to the case's folder, for another file.
std::vector<Text> Summary(const ApacheConfig& config, const Text& root) {
  const auto relative = [&](const Text& path) { return ReplaceText(path, root + "\\", ""); };
  const auto at = [&](const SourceLine& where) {
    const Text file = where.file == config.mainFile ? Text() : relative(where.file);
    return ConcatText("@", file, ":", std::to_string(where.line));
  };
  std::vector<Text> lines;
  if (config.serverRoot) lines.push_back(ConcatText("serverroot ", config.serverRoot->path, " ", at(config.serverRoot->where)));
  if (config.documentRoot) lines.push_back(ConcatText("docroot ", config.documentRoot->path, " ", at(config.documentRoot->where)));
  if (config.errorLog) lines.push_back(ConcatText("errorlog ", config.ErrorLogFile(), " ", at(config.errorLog->where)));
  for (const ApacheModule& module : config.modules) {
    lines.push_back(ConcatText("module ", module.name, " ", module.file.path, " ", at(module.file.where)));
  }
  for (const ApacheListen& listen : config.listens) {
    lines.push_back(ConcatText("listen ", listen.address, "|", std::to_string(listen.port), "|", listen.protocol, " ",
                               at(listen.where)));
  }
  for (const ApacheConfigProblem& problem : config.problems) {
    lines.push_back(ConcatText("problem ", KindName(problem.kind), " ", problem.detail, " ", at(problem.where)));
  }
  for (Text& line : lines) line = ReplaceText(line, root, "%R");
  for (const Text& file : config.filesRead) {
    if (file != config.mainFile) lines.push_back(ConcatText("read ", relative(file)));
  }
  return lines;
}

ConfigAccess AccessWithEnvironment() {
  ConfigAccess access = FileSystemConfigAccess();
  access.environment = [](const Text& name) -> std::optional<Text> {
    if (name == "HTTP_PORT") return Text("9090");
    return std::nullopt;
  };
  return access;
}

struct ApacheCase {
  const char* name;
  Text httpdConf;  // conf\httpd.conf
  std::vector<FileText> otherFiles;
  std::vector<Text> expected;  // Summary(), paths relative to the case's folder
};

void RunCases(const std::vector<ApacheCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const ApacheCase& c = cases[i];
    const Text root = ConcatText("C:\\case", std::to_string(i));
    CreateFileWithFolders(root + "\\conf\\httpd.conf", ReplaceText(c.httpdConf, "%R", root));
    for (const FileText& file : c.otherFiles) {
      CreateFileWithFolders(ConcatText(root, "\\", file.path), ReplaceText(file.content, "%R", root));
    }
    const ApacheConfig config = ParseApacheConfig(root + "\\conf\\httpd.conf", root, AccessWithEnvironment());
    EXPECT_TRUE(config.found) << c.name;
    EXPECT_EQ(Summary(config, root), c.expected) << c.name;
  }
}

TEST_F(ApacheConfigTest, ListenForms) {
  RunCases({
      {"every form of Listen",
       "Listen 80\n"
       "Listen 0.0.0.0:8080\n"
       "Listen [::]:8081\n"
       "listen 127.0.0.1:8443 https\n"
       "LISTEN *:81 http#x\n"
       "Listen 0\n"
       "Listen 65536\n"
       "Listen 80a\n"
       "Listen 127.0.0.1\n"
       "Listen ::1:80\n"
       "Listen [::1]80\n"
       "Listen\n",
       {},
       {
           "listen |80| @:1",
           "listen 0.0.0.0|8080| @:2",
           "listen [::]|8081| @:3",
           "listen 127.0.0.1|8443|https @:4",
           "listen |81|http#x @:5",  // a '#' after the directive is an argument
           "problem InvalidListen 0 @:6",
           "problem InvalidListen 65536 @:7",
           "problem InvalidListen 80a @:8",
           "problem InvalidListen 127.0.0.1 @:9",
           "problem InvalidListen ::1:80 @:10",
           "problem InvalidListen [::1]80 @:11",
           "problem MissingArgument Listen @:12",
       }},
  });
}

TEST_F(ApacheConfigTest, LinesQuotesAndDoubleByteCharacters) {
  RunCases({
      {"byte order mark, CRLF, comments, blank lines, continuations",
       "\xEF\xBB\xBFListen 80\r\n"
       "\r\n"
       "  # Listen 81\r\n"
       "\tListen \\\r\n"
       "   8082 \\  \r\n"
       "   http\r\n"
       "Listen 83\\",
       {},
       {"listen |80| @:1", "listen |8082|http @:4", "listen |83| @:7"}},
      {"quoted and escaped arguments",
       "LoadModule a_module \"modules/a b.so\"\n"
       "LoadModule b_module 'modules/it\\'s.so'\n"
       "LoadModule c_module \"C:\\\\mods\\\\c.so\"\n"
       "LoadModule d_module C:\\\\mods\\\\d.so\n"
       "LoadModule e_module \"modules/e.so\"trailing\n"
       "LoadModule f_module \"modules/f \\\"g\\\".so\n"
       "LoadModule g_module\n",
       {},
       {
           "module a_module %R\\modules\\a b.so @:1",
           "module b_module %R\\modules\\it's.so @:2",
           "module c_module C:\\mods\\c.so @:3",
           "module d_module C:\\mods\\d.so @:4",
           "module e_module %R\\modules\\e.so @:5",
           "module f_module %R\\modules\\f \"g\".so @:6",  // an unterminated quote runs to the end of the line
           "problem MissingArgument LoadModule @:7",
       }},
      {"a trail byte 0x5C is no backslash: no escaped quote, no continuation",
       "DocumentRoot \"C:/d\x81\x5C\" \n"
       "ErrorLog C:/l\x81\x5C\n"
       "Listen 80\n",
       {},
       {"docroot C:\\d\x81\x5C @:1", "errorlog C:\\l\x81\x5C @:2", "listen |80| @:3"}},
  });
}

TEST_F(ApacheConfigTest, VariablesAndDefines) {
  RunCases({
      {"Define, UnDefine, the environment, undefined variables",
       "Define SRVROOT \"%R/srv root\"\n"
       "Define FLAG\n"
       "Define Port 8080\n"
       "DocumentRoot \"${SRVROOT}/htdocs\"\n"
       "Listen ${port}\n"
       "Listen ${FLAG}\n"
       "Listen ${HTTP_PORT}\n"
       "UnDefine Port\n"
       "Listen ${Port}\n"
       "<IfDefine FLAG>\n"
       "Listen 81\n"
       "</IfDefine>\n"
       "<IfDefine flag>\n"
       "Listen 82\n"
       "</IfDefine>\n"
       "<IfDefine !NOPE>\n"
       "Listen 83\n"
       "</IfDefine>\n"
       "Define\n"
       "${SRVROOT_DIRECTIVE} x\n",
       {},
       {
           "docroot %R\\srv root\\htdocs @:4",
           "listen |8080| @:5",  // variables in any letter case
           "listen |9090| @:7",
           "listen |81| @:11",
           "listen |83| @:17",  // <IfDefine> names compare exactly
           "problem UndefinedVariable FLAG @:6",
           "problem InvalidListen ${FLAG} @:6",
           "problem UndefinedVariable Port @:9",
           "problem InvalidListen ${Port} @:9",
           "problem MissingArgument Define @:19",
           "problem UndefinedVariable SRVROOT_DIRECTIVE @:20",
       }},
      {"a value is expanded before the line is split",
       "Define LISTEN_ARGS \"127.0.0.1:8443 https\"\n"
       "Listen ${LISTEN_ARGS}\n",
       {},
       {"listen 127.0.0.1|8443|https @:2"}},
  });
}

TEST_F(ApacheConfigTest, ConditionsAndContainers) {
  RunCases({
      {"<IfModule> by the modules loaded so far and those built in; containers",
       "<IfModule ssl_module>\n"
       "Listen 440\n"
       "</IfModule>\n"
       "LoadModule ssl_module modules/mod_ssl.so\n"
       "<IfModule ssl_module>\n"
       "Listen 443\n"
       "</IfModule>\n"
       "<IfModule mod_ssl.c>\n"
       "Listen 444\n"
       "</IfModule>\n"
       "<IfModule !mod_ssl.c>\n"
       "Listen 445\n"
       "</IfModule>\n"
       "<IfModule mod_rewrite.c>\n"
       "Listen 446\n"
       "<IfModule mod_win32.c>\n"
       "Listen 447\n"
       "</IfModule>\n"
       "Include conf/not-read.conf\n"
       "</IfModule>\n"
       "<IfModule mod_win32.c>\n"
       "Listen 448\n"
       "</IfModule>\n"
       "<IfVersion >= 2.4>\n"
       "Listen 449\n"
       "</IfVersion>\n"
       "<VirtualHost *:80>\n"
       "DocumentRoot vhost\n"
       "ErrorLog vhost.log\n"
       "Listen 450\n"
       "<Directory \"C:/x\">\n"
       "DocumentRoot nested\n"
       "</Directory>\n"
       "</VirtualHost>\n"
       "<Directory />\n"
       "ErrorLog dir.log\n"
       "<IfModule ssl_module>\n"
       "LoadModule x_module modules/x.so\n"
       "</IfModule>\n"
       "</Directory>\n"
       "DocumentRoot top\n",
       {},
       {
           "docroot %R\\top @:41",
           "module ssl_module %R\\modules\\mod_ssl.so @:4",
           "listen |443| @:6",
           "listen |444| @:9",
           "listen |448| @:22",
           "listen |449| @:25",
           "problem NotAllowedInSection Listen @:30",
           "problem NotAllowedInSection DocumentRoot @:32",
           "problem NotAllowedInSection ErrorLog @:36",
           "problem NotAllowedInSection LoadModule @:38",
       }},
      {"sections that do not nest",
       "<Directory \"C:/a\">\n"
       "</Files>\n"
       "</Directory>\n"
       "</Directory>\n"
       "<IfModule mod_ssl.c\n"
       "Listen 80\n"
       "</IfModule>\n"
       "<IfDefine>\n"
       "</IfDefine>\n"
       "<VirtualHost *:80>\n"
       "<Directory C:/b>\n"
       "</VirtualHost>\n"
       "<IfModule mod_nothing.c>\n"
       "<Files x>\n"
       "</Directory>\n"
       "</IfModule>\n"
       "<Location />\n",
       {},
       {
           "problem SectionMismatch Files @:2",
           "problem SectionMismatch Directory @:4",
           "problem SectionMalformed IfModule @:5",
           "problem SectionMalformed IfDefine @:8",
           "problem SectionMismatch VirtualHost @:12",
           "problem SectionMismatch Directory @:15",  // checked in a skipped section too
           "problem SectionMismatch IfModule @:16",   // <Files> is still open
           "problem SectionNotClosed Location @:17",
       }},
  });
}

TEST_F(ApacheConfigTest, Includes) {
  RunCases({
      {"files, wildcards, directories, in Apache's order",
       "Include conf/extra/httpd-ssl.conf\n"
       "Include conf/vhosts/*.conf\n"
       "Include conf/sites\n"
       "Include ports/*/port.conf\n"
       "IncludeOptional conf/missing.conf\n"
       "IncludeOptional conf/none/*.conf\n"
       "Include conf/missing.conf\n"
       "Include conf/vhosts/*.txt\n"
       "Include conf/nothere/*.conf\n"
       "Include \"%R/conf/extra/httpd-ssl.conf\"\n"
       "Include\n"
       "Listen 9000\n",
       {
           {"conf\\extra\\httpd-ssl.conf", "Listen 443\n"},
           {"conf\\vhosts\\a.conf", "Listen 8001\n"},
           {"conf\\vhosts\\B.conf", "Listen 8002\n"},
           {"conf\\vhosts\\c.conf.bak", "Listen 1\n"},
           {"conf\\sites\\one.conf", "Listen 8101\n"},
           {"conf\\sites\\sub\\two.conf", "Listen 8102\n"},
           {"ports\\p1\\port.conf", "Listen 8201\n"},
           {"ports\\p2\\port.conf", "Listen 8202\n"},
           {"ports\\readme.txt", ""},
       },
       {
           "listen |443| @conf\\extra\\httpd-ssl.conf:1",
           "listen |8002| @conf\\vhosts\\B.conf:1",  // sorted by bytes, as Apache sorts
           "listen |8001| @conf\\vhosts\\a.conf:1",
           "listen |8101| @conf\\sites\\one.conf:1",
           "listen |8102| @conf\\sites\\sub\\two.conf:1",
           "listen |8201| @ports\\p1\\port.conf:1",
           "listen |8202| @ports\\p2\\port.conf:1",
           "listen |443| @conf\\extra\\httpd-ssl.conf:1",
           "listen |9000| @:12",
           "problem IncludeNotFound %R\\conf\\missing.conf @:7",
           "problem IncludeNoMatch %R\\conf\\vhosts\\*.txt @:8",
           "problem IncludeNoMatch %R\\conf\\nothere\\*.conf @:9",
           "problem MissingArgument Include @:11",
           "read conf\\extra\\httpd-ssl.conf",
           "read conf\\vhosts\\B.conf",
           "read conf\\vhosts\\a.conf",
           "read conf\\sites\\one.conf",
           "read conf\\sites\\sub\\two.conf",
           "read ports\\p1\\port.conf",
           "read ports\\p2\\port.conf",
       }},
      {"IncludeOptional of a file that is there reads it like Include",
       "IncludeOptional conf/extra/httpd-ssl.conf\n"
       "IncludeOptional conf/extra/*.conf\n",
       {
           {"conf\\extra\\httpd-ssl.conf", "Listen 8443\n"},
       },
       {
           "listen |8443| @conf\\extra\\httpd-ssl.conf:1",
           "listen |8443| @conf\\extra\\httpd-ssl.conf:1",
           "read conf\\extra\\httpd-ssl.conf",
       }},
      {"a file that includes itself, directly or through others",
       "Include conf/httpd.conf\n"
       "Include conf/a.conf\n"
       "Listen 80\n",
       {
           {"conf\\a.conf", "Include conf/b.conf\nListen 81\n"},
           {"conf\\b.conf", "Include conf/A.CONF\nListen 82\n"},
       },
       {
           "listen |82| @conf\\b.conf:2",
           "listen |81| @conf\\a.conf:2",
           "listen |80| @:3",
           "problem IncludeLoop %R\\conf\\httpd.conf @:1",
           "problem IncludeLoop %R\\conf\\A.CONF @conf\\b.conf:1",
           "read conf\\a.conf",
           "read conf\\b.conf",
       }},
      {"an included file stands where it is included; its sections close in it",
       "<VirtualHost *:443>\n"
       "Include conf/vhost-ssl.conf\n"
       "</VirtualHost>\n"
       "<IfModule ssl_module>\n"
       "Include conf/never.conf\n"
       "</IfModule>\n"
       "Include conf/open-section.conf\n"
       "Listen 80\n",
       {
           {"conf\\vhost-ssl.conf", "Listen 443\nDocumentRoot ssl-www\n"},
           {"conf\\open-section.conf", "<Directory C:/>\n"},
       },
       {
           "listen |80| @:8",
           "problem NotAllowedInSection Listen @conf\\vhost-ssl.conf:1",
           "problem SectionNotClosed Directory @conf\\open-section.conf:1",
           "read conf\\vhost-ssl.conf",
           "read conf\\open-section.conf",
       }},
  });
}

TEST_F(ApacheConfigTest, ServerRootAndPaths) {
  RunCases({
      {"relative paths follow the ServerRoot in effect at their line",
       "LoadModule a_module modules/a.so\n"
       "ServerRoot \"%R/srv\"\n"
       "LoadModule b_module modules/b.so\n"
       "Include conf/srv.conf\n"
       "ServerRoot %R/gone\n"
       "ErrorLog logs/err.log\n"
       "ServerRoot\n"
       "<VirtualHost *:80>\n"
       "ServerRoot C:/\n"
       "</VirtualHost>\n",
       {
           {"srv\\conf\\srv.conf", "LoadModule c_module C:/abs/c.so\n"},
       },
       {
           "serverroot %R\\gone @:5",
           "errorlog %R\\gone\\logs\\err.log @:6",
           "module a_module %R\\modules\\a.so @:1",
           "module b_module %R\\srv\\modules\\b.so @:3",
           "module c_module C:\\abs\\c.so @srv\\conf\\srv.conf:1",
           "problem ServerRootNotDirectory %R\\gone @:5",
           "problem MissingArgument ServerRoot @:7",
           "problem NotAllowedInSection ServerRoot @:9",
           "read srv\\conf\\srv.conf",
       }},
  });
}

TEST_F(ApacheConfigTest, ErrorLogFile) {
  struct ErrorLogCase {
    Text httpdConf;
    Text errorLogFile;
  };
  const ErrorLogCase cases[] = {
      {"", "C:\\apache\\logs\\error.log"},
      {"ServerRoot C:/other\n", "C:\\other\\logs\\error.log"},
      {"ErrorLog logs/apache.log\n", "C:\\apache\\logs\\apache.log"},
      {"ErrorLog \"D:/logs/apache.log\"\n", "D:\\logs\\apache.log"},
      {"ErrorLog \"|bin/rotatelogs.exe logs/error.%Y.log 86400\"\n", ""},
      {"ErrorLog syslog:local1\n", ""},
      {"ErrorLog SYSLOG\n", ""},
  };
  sim::CreateDirectories("C:\\other");
  for (const ErrorLogCase& c : cases) {
    CreateFileWithFolders("C:\\apache\\conf\\httpd.conf", c.httpdConf);
    const ApacheConfig config = ParseApacheConfig("C:\\apache\\conf\\httpd.conf", "C:\\apache", FileSystemConfigAccess());
    EXPECT_EQ(config.ErrorLogFile(), c.errorLogFile) << c.httpdConf;
    EXPECT_TRUE(config.problems.empty()) << c.httpdConf;
  }
}

TEST_F(ApacheConfigTest, EvidenceIsTheLineAsWritten) {
  CreateFileWithFolders("C:\\apache\\conf\\httpd.conf", "\xEF\xBB\xBFListen 80\r\n  Listen \\\r\n  8080 https\r\n");
  const ApacheConfig config = ParseApacheConfig("C:\\apache\\conf\\httpd.conf", "C:\\apache", FileSystemConfigAccess());
  ASSERT_EQ(config.listens.size(), 2u);
  EXPECT_EQ(config.listens[0].where, (SourceLine{"C:\\apache\\conf\\httpd.conf", 1, "Listen 80"}));
  EXPECT_EQ(config.listens[1].where, (SourceLine{"C:\\apache\\conf\\httpd.conf", 2, "  Listen   8080 https"}));
}

// Whatever the files hold, the reading ends, bounded; what it leaves out
// is said beside the problems, never among them.
TEST_F(ApacheConfigTest, Bounds) {
  const Text main = "C:\\apache\\conf\\httpd.conf";
  const auto parse = [&] { return ParseApacheConfig(main, "C:\\apache", FileSystemConfigAccess()); };

  CreateFileWithFolders(main, Text("L\0i\0s\0t\0e\0n\0 \0008\0000\0\r\0\n\0", 22));  // UTF-16
  ApacheConfig config = parse();
  EXPECT_TRUE(config.found);
  ASSERT_EQ(config.problems.size(), 1u);
  EXPECT_EQ(config.problems[0].kind, ApacheProblemKind::NotText);
  EXPECT_EQ(config.problems[0].where.line, 1);
  EXPECT_TRUE(config.problems[0].stopsServer);
  EXPECT_TRUE(config.listens.empty());

  CreateFileWithFolders(main, ConcatText("Listen ", Text(kMaxApacheLineBytes, '1'), "\nListen 80\n"));
  config = parse();
  EXPECT_TRUE(config.problems.empty());
  ASSERT_EQ(config.readingLimits.size(), 1u);
  EXPECT_EQ(config.readingLimits[0].kind, ReadingLimitKind::LineTooLong);
  EXPECT_EQ(config.readingLimits[0].where.line, 1);
  EXPECT_LE(config.readingLimits[0].where.text.size(), kMaxApacheLineBytes);
  ASSERT_EQ(config.listens.size(), 1u);
  EXPECT_EQ(config.listens[0].where.line, 2);

  // A variable that doubles with each Define.
  Text doubling = "Define A xx\n";
  for (int i = 0; i < 40; ++i) doubling += "Define A ${A}${A}\n";
  CreateFileWithFolders(main, doubling + "Listen 80\n");
  config = parse();
  EXPECT_TRUE(config.problems.empty());
  ASSERT_FALSE(config.readingLimits.empty());
  EXPECT_EQ(config.readingLimits[0].kind, ReadingLimitKind::LineTooLong);
  EXPECT_EQ(config.listens.size(), 1u);

  // Past the bound on problems the reading goes on: the last line counts.
  Text undefined;
  for (size_t i = 0; i < kMaxConfigProblems + 50; ++i) undefined += "Listen ${NONE}\n";
  CreateFileWithFolders(main, undefined + "Listen 80\n");
  config = parse();
  EXPECT_EQ(config.problems.size(), kMaxConfigProblems);
  ASSERT_EQ(config.readingLimits.size(), 1u);
  EXPECT_EQ(config.readingLimits[0].kind, ReadingLimitKind::ProblemsBound);
  EXPECT_EQ(config.readingLimits[0].done, kMaxConfigProblems);
  ASSERT_EQ(config.listens.size(), 1u);
  EXPECT_EQ(config.listens[0].port, 80);
}

// A file over the bound is read up to it: the file is there, what was read
// counts, and the reading says where it stopped.
TEST_F(ApacheConfigTest, LargeFileIsReadUpToTheBound) {
  const Text main = "C:\\apache\\conf\\httpd.conf";
  const auto parse = [&] { return ParseApacheConfig(main, "C:\\apache", FileSystemConfigAccess()); };

  CreateFileWithFolders(main, Text(10 * 1024 * 1024, '#'));  // 10 MB, one line without a line end
  ApacheConfig config = parse();
  EXPECT_TRUE(config.found);
  EXPECT_EQ(config.filesRead, std::vector<Text>{main});
  EXPECT_TRUE(config.problems.empty());
  ASSERT_EQ(config.readingLimits.size(), 1u);
  const ReadingLimit& wholeLine = config.readingLimits[0];
  EXPECT_EQ(wholeLine.kind, ReadingLimitKind::FileCut);
  EXPECT_EQ(wholeLine.detail, main);
  EXPECT_EQ(wholeLine.where.line, 1);
  EXPECT_EQ(wholeLine.done, 0u);
  EXPECT_EQ(wholeLine.whole, 10u * 1024 * 1024);

  // A section open across the bound is no problem: it may close after it.
  const Text filler = "# a comment line of the configuration, repeated\n";
  Text large = "<IfModule !mod_nothing.c>\nListen 8080\n";
  while (large.size() <= kMaxConfigFileBytes) large += filler;
  const int linesBefore = 1 + static_cast<int>(std::count(large.begin(), large.end(), '\n'));
  large += "Listen 9090\n</IfModule>\n";
  CreateFileWithFolders(main, large);
  config = parse();
  EXPECT_TRUE(config.found);
  EXPECT_TRUE(config.problems.empty());
  ASSERT_EQ(config.listens.size(), 1u);
  EXPECT_EQ(config.listens[0].port, 8080);
  ASSERT_EQ(config.readingLimits.size(), 1u);
  const ReadingLimit& cut = config.readingLimits[0];
  EXPECT_EQ(cut.kind, ReadingLimitKind::FileCut);
  EXPECT_LE(cut.done, kMaxConfigFileBytes);
  EXPECT_EQ(cut.whole, large.size());
  EXPECT_LT(cut.where.line, linesBefore);
}

// Includes of thousands of files, in memory: each file holds a Listen of
// its own, file 4,000 the port 8080.
struct ManyFiles {
  MemoryConfigTree tree;
  Text httpdConf = "C:\\ap\\conf\\httpd.conf";

  ManyFiles(const Text& folder, int count, const Text& httpdConfText) {
    tree.Add(httpdConf, httpdConfText);
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\f%05d.conf", i);
      tree.Add(folder + name, ConcatText("Listen ", std::to_string(i == 4000 ? 8080 : 10000 + i), "\n"));
    }
  }
  ApacheConfig Parse() const { return ParseApacheConfig(httpdConf, "C:\\ap", tree.Access()); }
};

bool ListensOn8080From4000(const ApacheConfig& config) {
  return std::any_of(config.listens.begin(), config.listens.end(), [](const ApacheListen& listen) {
    return listen.port == 8080 && EndsWith(listen.where.file, "\\f04000.conf");
  });
}

TEST(ApacheConfigIncludes, ThousandsOfFilesAreReadWhole) {
  struct Case {
    const char* name;
    Text httpdConf;
  };
  const Case cases[] = {
      {"a folder", "Include conf/extra\n"},
      {"a wildcard", "Include conf/extra/*.conf\n"},
      {"an optional wildcard", "IncludeOptional conf/extra/f*.conf\n"},
  };
  for (const Case& c : cases) {
    const ManyFiles files("C:\\ap\\conf\\extra", 5000, c.httpdConf);
    const ApacheConfig config = files.Parse();
    EXPECT_TRUE(config.problems.empty()) << c.name;
    EXPECT_TRUE(config.readingLimits.empty()) << c.name;
    EXPECT_EQ(config.filesRead.size(), 5001u) << c.name;
    EXPECT_EQ(config.listens.size(), 5000u) << c.name;
    EXPECT_TRUE(ListensOn8080From4000(config)) << c.name;
  }
}

TEST(ApacheConfigIncludes, MoreFilesThanTheBoundEndTheReadingWithAFact) {
  const int count = kMaxConfigFileReads + 10;
  for (const Text& httpdConf : {Text("Include conf/extra\nListen 80\n"), Text("Include conf/extra/*.conf\nListen 80\n")}) {
    const ManyFiles files("C:\\ap\\conf\\extra", count, httpdConf);
    const ApacheConfig config = files.Parse();
    EXPECT_TRUE(config.problems.empty()) << httpdConf;
    ASSERT_EQ(config.readingLimits.size(), 1u) << httpdConf;
    EXPECT_EQ(config.readingLimits[0].kind, ReadingLimitKind::FilesBound) << httpdConf;
    EXPECT_EQ(config.readingLimits[0].where.line, 1) << httpdConf;
    EXPECT_LT(config.listens.size(), static_cast<size_t>(kMaxConfigFileReads)) << httpdConf;
  }
}

// 32,000 Define lines and 8,000 LoadModule lines: every variable and every
// module is known to the lines after them (the first and the last alike),
// in a reading that stays near linear (bench/run_reader_bench.sh).
TEST(ApacheConfigScale, ThousandsOfDefinesAndModulesAreAllKnown) {
  Text httpdConf;
  for (int i = 0; i < 32000; ++i) httpdConf += ConcatText("Define Port", std::to_string(i), " ", std::to_string(10000 + i), "\n");
  for (int i = 0; i < 8000; ++i) {
    httpdConf += ConcatText("LoadModule m", std::to_string(i), "_module modules/mod_m", std::to_string(i), ".so\n");
  }
  httpdConf +=
      "Listen ${PORT0}\n"
      "Listen ${port31999}\n"
      "<IfDefine Port31999>\nListen 81\n</IfDefine>\n"
      "<IfDefine PORT31999>\nListen 82\n</IfDefine>\n"
      "<IfModule m0_module>\nListen 83\n</IfModule>\n"
      "<IfModule mod_m7999.c>\nListen 84\n</IfModule>\n"
      "<IfModule m8000_module>\nListen 85\n</IfModule>\n";
  MemoryConfigTree tree;
  tree.Add("C:\\ap\\conf\\httpd.conf", httpdConf);
  const ApacheConfig config = ParseApacheConfig("C:\\ap\\conf\\httpd.conf", "C:\\ap", tree.Access());
  EXPECT_TRUE(config.problems.empty());
  EXPECT_TRUE(config.readingLimits.empty());
  EXPECT_EQ(config.modules.size(), 8000u);
  std::vector<uint16_t> ports;
  for (const ApacheListen& listen : config.listens) ports.push_back(listen.port);
  EXPECT_EQ(ports, (std::vector<uint16_t>{10000, 41999, 81, 83, 84}));
}

// Whether httpd refuses to start on what the reader finds: a warning for
// an undefined variable, an error for the rest.
TEST_F(ApacheConfigTest, ProblemsSayWhetherHttpdStops) {
  CreateFileWithFolders("C:\\ap\\conf\\httpd.conf",
                        "Listen ${NOPE}80\n"
                        "IncludeOptional conf/missing.conf\n"
                        "IncludeOptional conf/none/*.conf\n"
                        "Include conf/missing.conf\n"
                        "Include conf/*.none\n"
                        "</Directory>\n"
                        "ServerRoot\n"
                        "<Files x>\n");
  const ApacheConfig config = ParseApacheConfig("C:\\ap\\conf\\httpd.conf", "C:\\ap", FileSystemConfigAccess());
  std::vector<std::pair<ApacheProblemKind, bool>> decided;
  for (const ApacheConfigProblem& problem : config.problems) decided.emplace_back(problem.kind, problem.stopsServer);
  EXPECT_EQ(decided, (std::vector<std::pair<ApacheProblemKind, bool>>{
                         {ApacheProblemKind::UndefinedVariable, false},
                         {ApacheProblemKind::InvalidListen, true},
                         {ApacheProblemKind::IncludeNotFound, true},
                         {ApacheProblemKind::IncludeNoMatch, true},
                         {ApacheProblemKind::SectionMismatch, true},
                         {ApacheProblemKind::MissingArgument, true},
                         {ApacheProblemKind::SectionNotClosed, true},
                     }));
}

TEST_F(ApacheConfigTest, IncludesNestedTooDeep) {
  const int files = kMaxApacheIncludeDepth + 5;
  for (int i = 0; i < files; ++i) {
    CreateFileWithFolders(ConcatText("C:\\deep\\f", std::to_string(i), ".conf"),
                          ConcatText("Include f", std::to_string(i + 1), ".conf\nListen ", std::to_string(1000 + i), "\n"));
  }
  const ApacheConfig config = ParseApacheConfig("C:\\deep\\f0.conf", "C:\\deep", FileSystemConfigAccess());
  ASSERT_EQ(config.problems.size(), 1u);
  EXPECT_EQ(config.problems[0].kind, ApacheProblemKind::IncludeTooDeep);
  EXPECT_EQ(config.problems[0].where.file, ConcatText("C:\\deep\\f", std::to_string(kMaxApacheIncludeDepth), ".conf"));
  EXPECT_EQ(config.filesRead.size(), static_cast<size_t>(kMaxApacheIncludeDepth + 1));
  EXPECT_EQ(config.listens.size(), static_cast<size_t>(kMaxApacheIncludeDepth + 1));
}

const Text kApacheDir = "C:\\vemtra_pro\\Extensions\\Apache2.4.39";

const char* const kBundleHttpdConf =
    "# Apache of the bundle\r\n"
    "Define SRVROOT \"C:/vemtra_pro/Extensions/Apache2.4.39\"\r\n"
    "ServerRoot \"${SRVROOT}\"\r\n"
    "Listen 80\r\n"
    "LoadModule ssl_module modules/mod_ssl.so\r\n"
    "DocumentRoot \"C:/vemtra_pro/WWW\"\r\n"
    "<IfModule ssl_module>\r\n"
    "Include conf/extra/httpd-ssl.conf\r\n"
    "</IfModule>\r\n";

TEST_F(ApacheConfigTest, BundleTree) {
  CreateFileWithFolders(kApacheDir + "\\conf\\httpd.conf", kBundleHttpdConf);
  CreateFileWithFolders(kApacheDir + "\\conf\\extra\\httpd-ssl.conf", "Listen 443\r\n<VirtualHost _default_:443>\r\nDocumentRoot \"${SRVROOT}/htdocs\"\r\n</VirtualHost>\r\n");

  const ApacheConfig config = ReadApacheConfig(kApacheDir);
  EXPECT_TRUE(config.found);
  EXPECT_EQ(config.mainFile, kApacheDir + "\\conf\\httpd.conf");
  EXPECT_TRUE(config.problems.empty());
  EXPECT_EQ(config.effectiveServerRoot, kApacheDir);
  ASSERT_TRUE(config.serverRoot);
  EXPECT_EQ(config.serverRoot->written, "C:/vemtra_pro/Extensions/Apache2.4.39");
  EXPECT_EQ(config.serverRoot->where.text, "ServerRoot \"${SRVROOT}\"");
  ASSERT_TRUE(config.documentRoot);
  EXPECT_EQ(config.documentRoot->path, "C:\\vemtra_pro\\WWW");
  ASSERT_EQ(config.listens.size(), 2u);
  EXPECT_EQ(config.listens[1].port, 443);
  EXPECT_EQ(config.listens[1].where, (SourceLine{kApacheDir + "\\conf\\extra\\httpd-ssl.conf", 1, "Listen 443"}));
  EXPECT_EQ(config.ErrorLogFile(), kApacheDir + "\\logs\\error.log");
  EXPECT_EQ(config.filesRead, (std::vector<Text>{kApacheDir + "\\conf\\httpd.conf", kApacheDir + "\\conf\\extra\\httpd-ssl.conf"}));
}

// The bundle moved to D: while httpd.conf still names C:.
TEST_F(ApacheConfigTest, MovedBundle) {
  const Text movedDir = "D:\\vemtra_pro\\Extensions\\Apache2.4.39";
  CreateFileWithFolders(movedDir + "\\conf\\httpd.conf", kBundleHttpdConf);
  CreateFileWithFolders(movedDir + "\\conf\\extra\\httpd-ssl.conf", "Listen 443\r\n");

  const ApacheConfig config = ReadApacheConfig(movedDir);
  EXPECT_TRUE(config.found);
  EXPECT_EQ(config.effectiveServerRoot, kApacheDir);
  ASSERT_EQ(config.problems.size(), 2u);
  EXPECT_EQ(config.problems[0].kind, ApacheProblemKind::ServerRootNotDirectory);
  EXPECT_EQ(config.problems[0].detail, kApacheDir);
  EXPECT_EQ(config.problems[0].where, (SourceLine{movedDir + "\\conf\\httpd.conf", 3, "ServerRoot \"${SRVROOT}\""}));
  EXPECT_EQ(config.problems[1].kind, ApacheProblemKind::IncludeNotFound);
  EXPECT_EQ(config.problems[1].detail, kApacheDir + "\\conf\\extra\\httpd-ssl.conf");
  EXPECT_EQ(config.problems[1].where.line, 8);
  ASSERT_EQ(config.listens.size(), 1u);
  ASSERT_EQ(config.modules.size(), 1u);
  EXPECT_EQ(config.modules[0].file.path, kApacheDir + "\\modules\\mod_ssl.so");
  EXPECT_EQ(config.ErrorLogFile(), kApacheDir + "\\logs\\error.log");
  EXPECT_EQ(config.filesRead, (std::vector<Text>{movedDir + "\\conf\\httpd.conf"}));
}

TEST_F(ApacheConfigTest, MissingMainFile) {
  const ApacheConfig config = ReadApacheConfig(kApacheDir);
  EXPECT_FALSE(config.found);
  EXPECT_TRUE(config.filesRead.empty());
  EXPECT_TRUE(config.problems.empty());
  EXPECT_EQ(config.ErrorLogFile(), kApacheDir + "\\logs\\error.log");
}

}  // namespace
