// Relocating a moved bundle's paths in httpd.conf and my.ini: tables of
// small files, each compared whole with the changed lines, then the real
// configuration files of tests/unit/data/realworld. Literals are GBK bytes;
// 運 is DF 5C, its second byte a backslash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_edit_expectations.h"
#include "memory_config_tree.h"
#include "repair/relocation.h"
#include "servers/apache_config.h"
#include "servers/mysql_options.h"

namespace {

const Text kOld = "C:\\vemtra_pro";
const Text kNew = "D:\\web dir\\vemtra";

struct RelocationCase {
  const char* what;
  Text content;
  Text newRoot;
  ExpectedEdit expected;
};

TEST(RelocateApacheConfig, RewritesArgumentsThatBeginWithTheOldRoot) {
  const RelocationCase cases[] = {
      {"the stock Define, in its quotes",
       "Define SRVROOT \"C:/vemtra_pro/Extensions/Apache2.4.39\"\nServerRoot \"${SRVROOT}\"\n", kNew,
       Changed("Define SRVROOT \"D:/web dir/vemtra/Extensions/Apache2.4.39\"\nServerRoot \"${SRVROOT}\"\n",
               {{.line = 1,
                 .before = "Define SRVROOT \"C:/vemtra_pro/Extensions/Apache2.4.39\"",
                 .after = "Define SRVROOT \"D:/web dir/vemtra/Extensions/Apache2.4.39\""}})},
      {"unquoted arguments of a directive and of a section tag gain quotes for the blank",
       "DocumentRoot C:/vemtra_pro/WWW\r\n<Directory C:/vemtra_pro/WWW>\r\n</Directory>\r\n", kNew,
       Changed("DocumentRoot \"D:/web dir/vemtra/WWW\"\r\n<Directory \"D:/web dir/vemtra/WWW\">\r\n</Directory>\r\n",
               {{.line = 1,
                 .before = "DocumentRoot C:/vemtra_pro/WWW",
                 .after = "DocumentRoot \"D:/web dir/vemtra/WWW\"",
                 .quotesAdded = true},
                {.line = 2,
                 .before = "<Directory C:/vemtra_pro/WWW>",
                 .after = "<Directory \"D:/web dir/vemtra/WWW\">",
                 .quotesAdded = true}})},
      {"any letter case, each value's own separators, the new root's letter case",
       "ServerRoot \"c:\\VEMTRA_PRO\\Extensions\\Apache2.4.39\"\nDocumentRoot C:\\\\vemtra_pro\\\\WWW\n"
       "ErrorLog C:/Vemtra_Pro//logs/error.log\n",
       "E:\\Vemtra\\",
       Changed("ServerRoot \"E:\\Vemtra\\Extensions\\Apache2.4.39\"\nDocumentRoot E:\\\\Vemtra\\\\WWW\n"
               "ErrorLog E:/Vemtra//logs/error.log\n",
               {{.line = 1,
                 .before = "ServerRoot \"c:\\VEMTRA_PRO\\Extensions\\Apache2.4.39\"",
                 .after = "ServerRoot \"E:\\Vemtra\\Extensions\\Apache2.4.39\""},
                {.line = 2, .before = "DocumentRoot C:\\\\vemtra_pro\\\\WWW", .after = "DocumentRoot E:\\\\Vemtra\\\\WWW"},
                {.line = 3,
                 .before = "ErrorLog C:/Vemtra_Pro//logs/error.log",
                 .after = "ErrorLog E:/Vemtra//logs/error.log"}})},
      {"the arguments of Alias, ScriptAlias, LoadModule, Include, CustomLog; a list of paths in one",
       "Alias /phpmyadmin \"C:/vemtra_pro/WWW/phpMyAdmin4.8.5/\"\n"
       "ScriptAlias /cgi-bin/ C:/vemtra_pro/cgi-bin/\n"
       "LoadModule php7_module C:/vemtra_pro/Extensions/php/php7apache2_4.dll\n"
       "  Include C:/vemtra_pro/conf/vhosts.conf\n"
       "CustomLog 'C:/vemtra_pro/logs/access.log' common\n"
       "php_value include_path \".;C:/vemtra_pro/php/pear;C:\\vemtra_pro\\php\\lib\"\n",
       kNew,
       Changed("Alias /phpmyadmin \"D:/web dir/vemtra/WWW/phpMyAdmin4.8.5/\"\n"
               "ScriptAlias /cgi-bin/ \"D:/web dir/vemtra/cgi-bin/\"\n"
               "LoadModule php7_module \"D:/web dir/vemtra/Extensions/php/php7apache2_4.dll\"\n"
               "  Include \"D:/web dir/vemtra/conf/vhosts.conf\"\n"
               "CustomLog 'D:/web dir/vemtra/logs/access.log' common\n"
               "php_value include_path \".;D:/web dir/vemtra/php/pear;D:\\web dir\\vemtra\\php\\lib\"\n",
               {{.line = 1,
                 .before = "Alias /phpmyadmin \"C:/vemtra_pro/WWW/phpMyAdmin4.8.5/\"",
                 .after = "Alias /phpmyadmin \"D:/web dir/vemtra/WWW/phpMyAdmin4.8.5/\""},
                {.line = 2,
                 .before = "ScriptAlias /cgi-bin/ C:/vemtra_pro/cgi-bin/",
                 .after = "ScriptAlias /cgi-bin/ \"D:/web dir/vemtra/cgi-bin/\"",
                 .quotesAdded = true},
                {.line = 3,
                 .before = "LoadModule php7_module C:/vemtra_pro/Extensions/php/php7apache2_4.dll",
                 .after = "LoadModule php7_module \"D:/web dir/vemtra/Extensions/php/php7apache2_4.dll\"",
                 .quotesAdded = true},
                {.line = 4,
                 .before = "  Include C:/vemtra_pro/conf/vhosts.conf",
                 .after = "  Include \"D:/web dir/vemtra/conf/vhosts.conf\"",
                 .quotesAdded = true},
                {.line = 5,
                 .before = "CustomLog 'C:/vemtra_pro/logs/access.log' common",
                 .after = "CustomLog 'D:/web dir/vemtra/logs/access.log' common"},
                {.line = 6,
                 .before = "php_value include_path \".;C:/vemtra_pro/php/pear;C:\\vemtra_pro\\php\\lib\"",
                 .after = "php_value include_path \".;D:/web dir/vemtra/php/pear;D:\\web dir\\vemtra\\php\\lib\""}})},
      {"comments, variables and values that only begin like the old root stay",
       "# DocumentRoot \"C:/vemtra_pro/WWW\"\n"
       "  #ServerRoot C:/vemtra_pro\n"
       "DocumentRoot \"${SRVROOT}/htdocs\"\n"
       "DocumentRoot \"C:/vemtra_pro_old/WWW\"\n"
       "Alias /b \"C:/vemtra_pro.bak/WWW\"\n"
       "Alias /x XC:/vemtra_pro/WWW\n"
       "Redirect /y http://localhost/C:/vemtra_pro\n"
       "# a comment continued \\\nDocumentRoot \"C:/vemtra_pro/WWW\"\n",
       kNew, Unchanged()},
      {"lines of a section whose condition does not hold are rewritten too",
       "<IfDefine SSL>\n  SSLCertificateFile C:/vemtra_pro/conf/server.crt\n</IfDefine>\n", "E:\\vemtra",
       Changed("<IfDefine SSL>\n  SSLCertificateFile E:/vemtra/conf/server.crt\n</IfDefine>\n",
               {{.line = 2,
                 .before = "  SSLCertificateFile C:/vemtra_pro/conf/server.crt",
                 .after = "  SSLCertificateFile E:/vemtra/conf/server.crt"}})},
      {"a piped log's command", "ErrorLog \"|C:/vemtra_pro/bin/rotatelogs.exe C:/vemtra_pro/logs/error.%Y.log 86400\"\n",
       "E:\\vemtra",
       Changed("ErrorLog \"|E:/vemtra/bin/rotatelogs.exe E:/vemtra/logs/error.%Y.log 86400\"\n",
               {{.line = 1,
                 .before = "ErrorLog \"|C:/vemtra_pro/bin/rotatelogs.exe C:/vemtra_pro/logs/error.%Y.log 86400\"",
                 .after = "ErrorLog \"|E:/vemtra/bin/rotatelogs.exe E:/vemtra/logs/error.%Y.log 86400\""}})},
      {"a piped log's command cannot take a blank", "Listen 80\nErrorLog \"|C:/vemtra_pro/bin/rotatelogs.exe x 86400\"\n",
       kNew, Refused(EditRefusalKind::LinesNotRewritable, {2})},
      {"the byte order mark, mixed line ends and a continued line stay",
       "\xEF\xBB\xBF# conf\r\nAlias /x \\\n    \"C:/vemtra_pro/x\"\r\nAlias /y \\\r\nC:/vemtra_pro/y\nListen 80", kNew,
       Changed("\xEF\xBB\xBF# conf\r\nAlias /x \\\n    \"D:/web dir/vemtra/x\"\r\nAlias /y \\\r\n\"D:/web dir/vemtra/y\"\nListen 80",
               {{.line = 3, .before = "    \"C:/vemtra_pro/x\"", .after = "    \"D:/web dir/vemtra/x\""},
                {.line = 5, .before = "C:/vemtra_pro/y", .after = "\"D:/web dir/vemtra/y\"", .quotesAdded = true}})},
      {"a new root with Chinese names", "Define SRVROOT \"C:/vemtra_pro/Extensions/Apache2.4.39\"\n", "D:\\网站\\vemtra",
       Changed("Define SRVROOT \"D:/网站/vemtra/Extensions/Apache2.4.39\"\n",
               {{.line = 1,
                 .before = "Define SRVROOT \"C:/vemtra_pro/Extensions/Apache2.4.39\"",
                 .after = "Define SRVROOT \"D:/网站/vemtra/Extensions/Apache2.4.39\""}})},
      {"a name ending in the byte 0x5C: its backslash separator doubled, so httpd reads it as the reader does",
       "DocumentRoot \"C:/vemtra_pro/WWW\"\nServerRoot \"C:\\vemtra_pro\\Extensions\"\n", "D:\\運",
       Changed("DocumentRoot \"D:/運/WWW\"\nServerRoot \"D:\\運\\\\Extensions\"\n",
               {{.line = 1, .before = "DocumentRoot \"C:/vemtra_pro/WWW\"", .after = "DocumentRoot \"D:/運/WWW\""},
                {.line = 2,
                 .before = "ServerRoot \"C:\\vemtra_pro\\Extensions\"",
                 .after = "ServerRoot \"D:\\運\\\\Extensions\"",
                 .backslashesDoubled = true}})},
      {"a name ending in 0x5C before a closing quote or a line's end: httpd would read an escape, a continued line",
       "Listen 80\nDefine SRVROOT \"C:/vemtra_pro\"\nDocumentRoot C:/vemtra_pro\nAlias /x \"C:/vemtra_pro/x\"\n", "D:\\運",
       Refused(EditRefusalKind::LinesNotRewritable, {2, 3})},
      {"to the root of a drive", "Define SRVROOT \"C:/vemtra_pro\"\nDocumentRoot \"C:\\vemtra_pro\\WWW\"\n", "D:\\",
       Changed("Define SRVROOT \"D:/\"\nDocumentRoot \"D:\\WWW\"\n",
               {{.line = 1, .before = "Define SRVROOT \"C:/vemtra_pro\"", .after = "Define SRVROOT \"D:/\""},
                {.line = 2, .before = "DocumentRoot \"C:\\vemtra_pro\\WWW\"", .after = "DocumentRoot \"D:\\WWW\""}})},
  };
  for (const RelocationCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEdit(RelocateApacheConfig(c.content, kOld, c.newRoot), c.expected);
  }
}

TEST(RelocateApacheConfig, MatchesTheOldRootAsWholeNames) {
  const Text content = "DocumentRoot \"C:/vemtra_pro/WWW\"\nAlias /x \"C:/vemtra/x\"\nAlias /y c:\\VEMTRA\n";
  ExpectEdit(RelocateApacheConfig(content, "C:\\vemtra", "E:\\v"),
             Changed("DocumentRoot \"C:/vemtra_pro/WWW\"\nAlias /x \"E:/v/x\"\nAlias /y E:\\v\n",
                     {{.line = 2, .before = "Alias /x \"C:/vemtra/x\"", .after = "Alias /x \"E:/v/x\""},
                      {.line = 3, .before = "Alias /y c:\\VEMTRA", .after = "Alias /y E:\\v"}}));
  // The same root in another letter case is a change of letter case only.
  ExpectEdit(RelocateApacheConfig("Alias /x \"C:/vemtra/x\"\n", "C:\\vemtra", "C:\\vemtra"), Unchanged());
  ExpectEdit(RelocateApacheConfig("Alias /x \"C:/vemtra/x\"\n", "C:\\vemtra", "C:\\Vemtra"),
             Changed("Alias /x \"C:/Vemtra/x\"\n",
                     {{.line = 1, .before = "Alias /x \"C:/vemtra/x\"", .after = "Alias /x \"C:/Vemtra/x\""}}));
}

TEST(RelocateApacheConfig, ChecksLinesWithTheirVariablesExpanded) {
  const Text conf =
      "Define SRVROOT C:/vemtra_pro\nDocumentRoot ${SRVROOT}/htdocs\nServerRoot \"${SRVROOT}\"\nAlias /x ${OTHER}/x\n";
  // httpd expands before it splits: the unquoted use would split at the blank.
  ExpectEdit(RelocateApacheConfig(conf, kOld, kNew),
             Changed("Define SRVROOT \"D:/web dir/vemtra\"\nDocumentRoot \"${SRVROOT}/htdocs\"\nServerRoot \"${SRVROOT}\"\n"
                     "Alias /x ${OTHER}/x\n",
                     {{.line = 1,
                       .before = "Define SRVROOT C:/vemtra_pro",
                       .after = "Define SRVROOT \"D:/web dir/vemtra\"",
                       .quotesAdded = true},
                      {.line = 2,
                       .before = "DocumentRoot ${SRVROOT}/htdocs",
                       .after = "DocumentRoot \"${SRVROOT}/htdocs\"",
                       .quotesAdded = true}}));
  // Without a blank the uses stay as they are.
  ExpectEdit(RelocateApacheConfig(conf, kOld, "E:\\vemtra"),
             Changed(ReplaceText(conf, "C:/vemtra_pro", "E:/vemtra"),
                     {{.line = 1, .before = "Define SRVROOT C:/vemtra_pro", .after = "Define SRVROOT E:/vemtra"}}));
  // A file included after httpd.conf, with httpd.conf's variables; the
  // variable's name in another letter case.
  const std::vector<ApacheVariable> defined = ApacheVariablesAfter(conf);
  EXPECT_EQ(defined, (std::vector<ApacheVariable>{{"SRVROOT", "C:/vemtra_pro"}}));
  ExpectEdit(RelocateApacheConfig("<VirtualHost *:80>\n  DocumentRoot ${SrvRoot}/www\n</VirtualHost>\n", kOld, kNew, defined),
             Changed("<VirtualHost *:80>\n  DocumentRoot \"${SrvRoot}/www\"\n</VirtualHost>\n",
                     {{.line = 2,
                       .before = "  DocumentRoot ${SrvRoot}/www",
                       .after = "  DocumentRoot \"${SrvRoot}/www\"",
                       .quotesAdded = true}}));
  // The value ends in 0x5C: its Define reads well, a quoted use would not.
  ExpectEdit(RelocateApacheConfig("Define ROOT C:/vemtra_pro \nServerRoot \"${ROOT}\"\nDocumentRoot ${ROOT}/www\n", kOld, "D:\\運"),
             Refused(EditRefusalKind::LinesNotRewritable, {2}));
}

TEST(ApacheVariablesAfter, FollowsDefineAndUndefineInFileOrder) {
  const std::vector<ApacheVariable> before{{"A", "1"}, {"Z", "26"}};
  const Text conf = "Define B 2\nDefine b 3\nUndefine A\n  Define C ${B}/x\n#Define D 4\nDefine E\n<IfDefine X>\nDefine F \"6 6\"\n</IfDefine>\n";
  EXPECT_EQ(ApacheVariablesAfter(conf, before),
            (std::vector<ApacheVariable>{{"Z", "26"}, {"B", "3"}, {"C", "3/x"}, {"F", "6 6"}}));
}

struct RootsCase {
  Text oldRoot;
  Text newRoot;
  EditRefusalKind apache;
  EditOutcome mysql;  // MySQL takes "${"
};

TEST(Relocation, RefusesRootsItCannotWrite) {
  const Text content = "DocumentRoot \"C:/vemtra_pro/WWW\"\ndatadir=C:/vemtra_pro/data\n";
  const RootsCase cases[] = {
      {"vemtra_pro", kNew, EditRefusalKind::RootNotADrivePath, EditOutcome::Refused},
      {kOld, "\\\\server\\share\\vemtra", EditRefusalKind::RootNotADrivePath, EditOutcome::Refused},
      {kOld, "D:", EditRefusalKind::RootNotADrivePath, EditOutcome::Refused},
      {kOld, "D:\\a\\..\\vemtra", EditRefusalKind::RootNotADrivePath, EditOutcome::Refused},
      {"C:\\", kNew, EditRefusalKind::OldRootIsDriveRoot, EditOutcome::Refused},
      {kOld, "D:\\a\"b", EditRefusalKind::NewRootNotWritable, EditOutcome::Refused},
      {kOld, "D:\\a|b", EditRefusalKind::NewRootNotWritable, EditOutcome::Refused},
      {kOld, "D:\\a\tb", EditRefusalKind::NewRootNotWritable, EditOutcome::Refused},
      {kOld, "D:\\${x}", EditRefusalKind::NewRootNotWritable, EditOutcome::Changed},
  };
  for (const RootsCase& c : cases) {
    SCOPED_TRACE(c.oldRoot + " -> " + c.newRoot);
    const FileEdit apache = RelocateApacheConfig(content, c.oldRoot, c.newRoot);
    ASSERT_EQ(apache.outcome, EditOutcome::Refused);
    EXPECT_EQ(apache.refusal.kind, c.apache);
    EXPECT_EQ(apache.content, "");
    const FileEdit mysql = RelocateMySqlOptions(content, c.oldRoot, c.newRoot);
    EXPECT_EQ(mysql.outcome, c.mysql);
    if (c.mysql == EditOutcome::Refused) {
      EXPECT_EQ(mysql.refusal.kind, c.apache);
    }
  }
  ExpectEdit(RelocateApacheConfig(Text("Listen 80\n\0\n", 12), kOld, kNew), Refused(EditRefusalKind::NotText));
  ExpectEdit(RelocateMySqlOptions(Text("[\0m\0]\0", 7), kOld, kNew), Refused(EditRefusalKind::NotText));
}

TEST(RelocateMySqlOptions, RewritesValuesThatBeginWithTheOldRoot) {
  const RelocationCase cases[] = {
      {"a blank needs no quotes; escaped backslashes stay escaped",
       "[mysqld]\r\nbasedir = C:/vemtra_pro/Extensions/mysql5.7.26/\r\n"
       "datadir=\"C:\\\\vemtra_pro\\\\Extensions\\\\mysql5.7.26\\\\data\\\\\"\r\nport=3306\r\n",
       kNew,
       Changed("[mysqld]\r\nbasedir = D:/web dir/vemtra/Extensions/mysql5.7.26/\r\n"
               "datadir=\"D:\\\\web dir\\\\vemtra\\\\Extensions\\\\mysql5.7.26\\\\data\\\\\"\r\nport=3306\r\n",
               {{.line = 2,
                 .before = "basedir = C:/vemtra_pro/Extensions/mysql5.7.26/",
                 .after = "basedir = D:/web dir/vemtra/Extensions/mysql5.7.26/"},
                {.line = 3,
                 .before = "datadir=\"C:\\\\vemtra_pro\\\\Extensions\\\\mysql5.7.26\\\\data\\\\\"",
                 .after = "datadir=\"D:\\\\web dir\\\\vemtra\\\\Extensions\\\\mysql5.7.26\\\\data\\\\\""}})},
      {"a single backslash before a name mysqld would read as an escape (\\t) is doubled",
       "[mysqld]\nlog-error=C:\\vemtra_pro\\logs\\mysql.err\nplugin_dir = C:\\vemtra_pro\\lib\\plugin\n", "D:\\tools\\vemtra",
       Changed("[mysqld]\nlog-error=D:\\\\tools\\vemtra\\logs\\mysql.err\nplugin_dir = D:\\\\tools\\vemtra\\lib\\plugin\n",
               {{.line = 2,
                 .before = "log-error=C:\\vemtra_pro\\logs\\mysql.err",
                 .after = "log-error=D:\\\\tools\\vemtra\\logs\\mysql.err",
                 .backslashesDoubled = true},
                {.line = 3,
                 .before = "plugin_dir = C:\\vemtra_pro\\lib\\plugin",
                 .after = "plugin_dir = D:\\\\tools\\vemtra\\lib\\plugin",
                 .backslashesDoubled = true}})},
      {"a '#' would start a comment: the value gains quotes, its end comment stays",
       "[mysqld]\ntmpdir = C:/vemtra_pro/tmp\nplugin-dir=\"C:/vemtra_pro/lib/plugin\"\ndatadir = C:/vemtra_pro/data # the data\n",
       "D:\\c#\\vemtra",
       Changed("[mysqld]\ntmpdir = \"D:/c#/vemtra/tmp\"\nplugin-dir=\"D:/c#/vemtra/lib/plugin\"\n"
               "datadir = \"D:/c#/vemtra/data\" # the data\n",
               {{.line = 2, .before = "tmpdir = C:/vemtra_pro/tmp", .after = "tmpdir = \"D:/c#/vemtra/tmp\"", .quotesAdded = true},
                {.line = 3,
                 .before = "plugin-dir=\"C:/vemtra_pro/lib/plugin\"",
                 .after = "plugin-dir=\"D:/c#/vemtra/lib/plugin\""},
                {.line = 4,
                 .before = "datadir = C:/vemtra_pro/data # the data",
                 .after = "datadir = \"D:/c#/vemtra/data\" # the data",
                 .quotesAdded = true}})},
      {"comments, group names and values that only begin like the old root stay",
       "[client]\n#datadir = C:/vemtra_pro/data\n  ; basedir=C:/vemtra_pro\n[C:/vemtra_pro]\n"
       "datadir = C:/vemtra_pro2/data\ngeneral-log-file = D:/logs/C:/vemtra_pro\nskip-networking\n",
       kNew, Unchanged()},
      {"an end comment naming the old root stays",
       "[mysqld]\nbasedir = C:/vemtra_pro # was C:/vemtra_pro\n", kNew,
       Changed("[mysqld]\nbasedir = D:/web dir/vemtra # was C:/vemtra_pro\n",
               {{.line = 2,
                 .before = "basedir = C:/vemtra_pro # was C:/vemtra_pro",
                 .after = "basedir = D:/web dir/vemtra # was C:/vemtra_pro"}})},
      {"every group, loose- options, !include and !includedir (taken as written: no escapes, no quotes)",
       "[client]\nsocket=C:/vemtra_pro/tmp/mysql.sock\n[mysqld]\n"
       "loose-innodb_data_home_dir = C:\\\\vemtra_pro\\\\data\\\\\n!include C:/vemtra_pro/conf.d/tuning.cnf\n"
       "!includedir   C:\\vemtra_pro\\conf.d   \n",
       kNew,
       Changed("[client]\nsocket=D:/web dir/vemtra/tmp/mysql.sock\n[mysqld]\n"
               "loose-innodb_data_home_dir = D:\\\\web dir\\\\vemtra\\\\data\\\\\n"
               "!include D:/web dir/vemtra/conf.d/tuning.cnf\n!includedir   D:\\web dir\\vemtra\\conf.d   \n",
               {{.line = 2, .before = "socket=C:/vemtra_pro/tmp/mysql.sock", .after = "socket=D:/web dir/vemtra/tmp/mysql.sock"},
                {.line = 4,
                 .before = "loose-innodb_data_home_dir = C:\\\\vemtra_pro\\\\data\\\\",
                 .after = "loose-innodb_data_home_dir = D:\\\\web dir\\\\vemtra\\\\data\\\\"},
                {.line = 5,
                 .before = "!include C:/vemtra_pro/conf.d/tuning.cnf",
                 .after = "!include D:/web dir/vemtra/conf.d/tuning.cnf"},
                {.line = 6,
                 .before = "!includedir   C:\\vemtra_pro\\conf.d   ",
                 .after = "!includedir   D:\\web dir\\vemtra\\conf.d   "}})},
      {"mixed line ends, a last line without one, a byte order mark",
       "\xEF\xBB\xBF[mysqld]\nbasedir=C:/vemtra_pro\r\ndatadir=C:/vemtra_pro/data", "E:\\vemtra",
       Changed("\xEF\xBB\xBF[mysqld]\nbasedir=E:/vemtra\r\ndatadir=E:/vemtra/data",
               {{.line = 2, .before = "basedir=C:/vemtra_pro", .after = "basedir=E:/vemtra"},
                {.line = 3, .before = "datadir=C:/vemtra_pro/data", .after = "datadir=E:/vemtra/data"}})},
      {"a new root with Chinese names", "[mysqld]\ndatadir=C:\\vemtra_pro\\data\n", "D:\\网站",
       Changed("[mysqld]\ndatadir=D:\\网站\\data\n",
               {{.line = 2, .before = "datadir=C:\\vemtra_pro\\data", .after = "datadir=D:\\网站\\data"}})},
      {"a name ending in the byte 0x5C: the single backslash after it doubled",
       "[mysqld]\nbasedir=C:/vemtra_pro/mysql\ndatadir=C:\\vemtra_pro\\data\ntmpdir=\"C:\\\\vemtra_pro\\\\data\"\n", "D:\\運",
       Changed("[mysqld]\nbasedir=D:/運/mysql\ndatadir=D:\\運\\\\data\ntmpdir=\"D:\\\\運\\\\data\"\n",
               {{.line = 2, .before = "basedir=C:/vemtra_pro/mysql", .after = "basedir=D:/運/mysql"},
                {.line = 3, .before = "datadir=C:\\vemtra_pro\\data", .after = "datadir=D:\\運\\\\data", .backslashesDoubled = true},
                {.line = 4, .before = "tmpdir=\"C:\\\\vemtra_pro\\\\data\"", .after = "tmpdir=\"D:\\\\運\\\\data\""}})},
      {"a name ending in 0x5C before an escape letter: mysqld and the reader cannot be made to agree",
       "[mysqld]\nbasedir=C:/vemtra_pro/mysql\ntmpdir=\"C:\\\\vemtra_pro\\\\tmp\"\n", "D:\\運",
       Refused(EditRefusalKind::LinesNotRewritable, {3})},
  };
  for (const RelocationCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEdit(RelocateMySqlOptions(c.content, kOld, c.newRoot), c.expected);
  }
}

// --- The servers' own files --------------------------------------------------

Text Fixture(const char* name) {
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "data" / "realworld" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The file with `from` replaced by `to`, which must be in it.
Text Replaced(const Text& content, const Text& from, const Text& to) {
  EXPECT_NE(FindText(content, from), Text::npos) << from;
  return ReplaceText(content, from, to);
}

TEST(Relocation, TheStockHttpdConfChangesInOneLine) {
  const Text lf = Fixture("httpd-2.4.39.conf");
  ASSERT_GT(lf.size(), 10000u);
  const Text define = "Define SRVROOT \"C:/vemtra_pro/Extensions/Apache2.4.39\"";
  const Text moved = "Define SRVROOT \"D:/web dir/vemtra/Extensions/Apache2.4.39\"";
  ExpectEdit(RelocateApacheConfig(lf, kOld, kNew), Changed(Replaced(lf, define, moved), {{37, define, moved}}));
  // Saved with CRLF on Windows, the same line and nothing else.
  const Text crlf = ReplaceText(lf, "\n", "\r\n");
  ExpectEdit(RelocateApacheConfig(crlf, kOld, kNew), Changed(Replaced(crlf, define, moved), {{37, define, moved}}));
  // Already moved: nothing to do.
  ExpectEdit(RelocateApacheConfig(Replaced(lf, define, moved), kOld, kNew), Unchanged());
}

TEST(Relocation, TheStockHttpdConfWithTheRootWrittenOut) {
  // Without its variable, the root stands in every path the file names.
  const Text written = Replaced(Fixture("httpd-2.4.39.conf"), "${SRVROOT}", "C:/vemtra_pro/Extensions/Apache2.4.39");
  const FileEdit edit = RelocateApacheConfig(written, kOld, kNew);
  ASSERT_EQ(edit.outcome, EditOutcome::Changed);
  const std::vector<int> lines = {37, 39, 251, 252, 368, 384};  // the comment on line 381 stays
  ASSERT_EQ(edit.changes.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const ChangedLine& change = edit.changes[i];
    EXPECT_EQ(change.line, lines[i]);
    EXPECT_EQ(change.after, ReplaceText(change.before, "C:/vemtra_pro", "D:/web dir/vemtra"));
    EXPECT_FALSE(change.quotesAdded);  // the stock file quotes them all
  }
  EXPECT_EQ(edit.content, ReplaceText(ReplaceText(written, "\"C:/vemtra_pro", "\"D:/web dir/vemtra"),
                                      "# \"D:/web dir/vemtra", "# \"C:/vemtra_pro"));
}

TEST(Relocation, TheMySql57WindowsTemplateWithItsPathsFilledIn) {
  const Text stock = Fixture("my-default-5.7-windows.ini");
  // The template names its paths only in comments.
  ExpectEdit(RelocateMySqlOptions(stock, kOld, kNew), Unchanged());
  const Text filled = Replaced(Replaced(stock, "# basedir = .....", "basedir = C:\\vemtra_pro\\Extensions\\mysql5.7.26"),
                               "# datadir = .....", "datadir = C:\\vemtra_pro\\Extensions\\mysql5.7.26\\data");
  ExpectEdit(RelocateMySqlOptions(filled, kOld, kNew),
             Changed(Replaced(Replaced(filled, "basedir = C:\\vemtra_pro", "basedir = D:\\web dir\\vemtra"),
                              "datadir = C:\\vemtra_pro", "datadir = D:\\web dir\\vemtra"),
                     {{18, "basedir = C:\\vemtra_pro\\Extensions\\mysql5.7.26",
                       "basedir = D:\\web dir\\vemtra\\Extensions\\mysql5.7.26"},
                      {19, "datadir = C:\\vemtra_pro\\Extensions\\mysql5.7.26\\data",
                       "datadir = D:\\web dir\\vemtra\\Extensions\\mysql5.7.26\\data"}}));
}

TEST(Relocation, MariaDbsLargeTemplateWithAbsolutePaths) {
  // Its InnoDB lines put in force with the bundle's paths, as mysqld's
  // escapes want them, and a log and a temporary folder of its own.
  Text large = Replaced(Fixture("my-large-mariadb-windows.ini"), "#innodb_data_home_dir = C:\\\\mysql\\\\data\\\\",
                        "innodb_data_home_dir = C:\\\\vemtra_pro\\\\data\\\\");
  large = Replaced(large, "#innodb_log_group_home_dir = C:\\\\mysql\\\\data\\\\",
                   "innodb_log_group_home_dir = C:\\\\vemtra_pro\\\\data\\\\");
  large = Replaced(large, "#tmpdir\t\t= /tmp/", "tmpdir\t\t= \"C:/vemtra_pro/tmp\"");
  large = Replaced(large, "\nlog-bin=mysql-bin\n", "\nlog-bin=C:\\vemtra_pro\\logs\\mysql-bin\n");
  large = Replaced(large, "#log-bin=mysql-bin\n", "#log-bin=C:\\vemtra_pro\\logs\\mysql-bin\n");  // stays a comment
  Text moved = Replaced(large, "tmpdir\t\t= \"C:/vemtra_pro/tmp\"", "tmpdir\t\t= \"D:/服务/vemtra/tmp\"");
  moved = Replaced(moved, "\nlog-bin=C:\\vemtra_pro", "\nlog-bin=D:\\服务\\vemtra");
  moved = Replaced(moved, "_dir = C:\\\\vemtra_pro", "_dir = D:\\\\服务\\\\vemtra");
  ExpectEdit(RelocateMySqlOptions(large, kOld, "D:\\服务\\vemtra"),
             Changed(moved, {{44, "tmpdir\t\t= \"C:/vemtra_pro/tmp\"", "tmpdir\t\t= \"D:/服务/vemtra/tmp\""},
                             {56, "log-bin=C:\\vemtra_pro\\logs\\mysql-bin", "log-bin=D:\\服务\\vemtra\\logs\\mysql-bin"},
                             {122, "innodb_data_home_dir = C:\\\\vemtra_pro\\\\data\\\\",
                              "innodb_data_home_dir = D:\\\\服务\\\\vemtra\\\\data\\\\"},
                             {124, "innodb_log_group_home_dir = C:\\\\vemtra_pro\\\\data\\\\",
                              "innodb_log_group_home_dir = D:\\\\服务\\\\vemtra\\\\data\\\\"}}));
}

// What the readers of src/servers then read: the new root, in every path.
TEST(Relocation, TheReadersReadTheNewRoot) {
  const Text apacheDir = "D:\\web dir\\vemtra\\Extensions\\Apache2.4.39";
  const Text conf = ConcatText(Fixture("httpd-2.4.39.conf"), "ErrorLog ${SRVROOT}/logs/apache_error.log\n");
  const FileEdit apache = RelocateApacheConfig(conf, kOld, kNew);
  ASSERT_EQ(apache.outcome, EditOutcome::Changed);
  MemoryConfigTree tree;
  tree.Add(apacheDir + "\\conf\\httpd.conf", apache.content);
  const ApacheConfig read = ParseApacheConfig(apacheDir + "\\conf\\httpd.conf", apacheDir, tree.Access());
  ASSERT_TRUE(read.serverRoot.has_value());
  EXPECT_EQ(read.serverRoot->path, apacheDir);
  ASSERT_TRUE(read.documentRoot.has_value());
  EXPECT_EQ(read.documentRoot->path, apacheDir + "\\htdocs");
  EXPECT_EQ(read.ErrorLogFile(), apacheDir + "\\logs\\apache_error.log");
  ASSERT_FALSE(read.modules.empty());
  for (const ApacheModule& module : read.modules) EXPECT_TRUE(IsPathInside(module.file.path, apacheDir)) << module.file.path;
  EXPECT_TRUE(read.problems.empty());

  Text ini = Replaced(Fixture("my-large-mariadb-windows.ini"), "#innodb_data_home_dir = C:\\\\mysql\\\\data\\\\",
                      "innodb_data_home_dir = C:\\\\vemtra_pro\\\\data\\\\");
  ini = Replaced(ini, "\n[mysqld]\n", "\n[mysqld]\nbasedir=C:\\vemtra_pro\\mysql\ndatadir = \"C:/vemtra_pro/data\"\n");
  const FileEdit mysql = RelocateMySqlOptions(ini, kOld, "D:\\tools\\vemtra");
  ASSERT_EQ(mysql.outcome, EditOutcome::Changed);
  tree.Add("D:\\tools\\vemtra\\mysql\\my.ini", mysql.content);
  const MySqlOptions options = ParseMySqlOptions({"D:\\tools\\vemtra\\mysql\\my.ini"}, tree.Access());
  EXPECT_TRUE(options.problems.empty());
  const MySqlPlaces places = PlacesOf(options, "D:\\tools\\vemtra\\mysql", "PC");
  EXPECT_EQ(places.basedir, "D:\\tools\\vemtra\\mysql");
  EXPECT_EQ(places.datadir, "D:\\tools\\vemtra\\data");
  ASSERT_TRUE(options.Last("innodb_data_home_dir").has_value());
  EXPECT_EQ(options.Last("innodb_data_home_dir")->value, "D:\\tools\\vemtra\\data\\");
}

}  // namespace
