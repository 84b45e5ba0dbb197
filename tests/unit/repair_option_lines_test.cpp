// Edits of one line of a MySQL option file: an unknown option commented
// out, innodb_data_file_path set to a data file's size. Each case's file
// compared whole with its changed line. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <cstdint>

#include "file_edit_expectations.h"
#include "repair/innodb_data_file.h"
#include "repair/option_comment.h"

namespace {

struct CommentCase {
  const char* what;
  Text content;
  int line;
  Text option;  // as the error log names it
  ExpectedEdit expected;
};

TEST(CommentOutMySqlOption, PutsAHashBeforeTheOptionsText) {
  const CommentCase cases[] = {
      {"at column 0", "[mysqld]\nkey_buffer = 16M\nport=3306\n", 2, "key_buffer",
       Changed("[mysqld]\n#key_buffer = 16M\nport=3306\n", {{2, "key_buffer = 16M", "#key_buffer = 16M"}})},
      {"after the leading blanks; '-' and '_' alike; CRLF", "[mysqld]\r\n  \tkey-buffer=16M # big\r\n", 2, "key_buffer",
       Changed("[mysqld]\r\n  \t#key-buffer=16M # big\r\n", {{2, "  \tkey-buffer=16M # big", "  \t#key-buffer=16M # big"}})},
      {"a loose- prefix, another letter case, the log's --name=value", "[mysqld]\nloose-Default_Character_Set = gbk", 2,
       "--default-character-set=gbk",
       Changed("[mysqld]\n#loose-Default_Character_Set = gbk",
               {{2, "loose-Default_Character_Set = gbk", "#loose-Default_Character_Set = gbk"}})},
      {"an option without a value, after a byte order mark", "\xEF\xBB\xBFskip-locking\n[mysqld]\n", 1, "skip-locking",
       Changed("\xEF\xBB\xBF#skip-locking\n[mysqld]\n", {{1, "skip-locking", "#skip-locking"}})},
      {"another option", "[mysqld]\nport=3306\n", 2, "key_buffer", Refused(EditRefusalKind::NotTheLine, {2})},
      {"an option that only begins like it", "[mysqld]\nkey_buffer_size=16M\n", 2, "key_buffer",
       Refused(EditRefusalKind::NotTheLine, {2})},
      {"a group", "[mysqld]\n", 1, "mysqld", Refused(EditRefusalKind::NotTheLine, {1})},
      {"a comment already", "[mysqld]\n#key_buffer = 16M\n", 2, "key_buffer", Refused(EditRefusalKind::NotTheLine, {2})},
      {"an include", "[mysqld]\n!include C:/x.cnf\n", 2, "!include", Refused(EditRefusalKind::NotTheLine, {2})},
      {"no name", "[mysqld]\n=1\n", 2, "", Refused(EditRefusalKind::NotTheLine, {2})},
      {"beyond the file", "[mysqld]\n", 2, "x", Refused(EditRefusalKind::LineNotFound)},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEdit(CommentOutMySqlOption(c.content, c.line, c.option), c.expected);
  }
}

constexpr uint64_t kMB = 1024 * 1024;

struct DataFileCase {
  const char* what;
  Text value;  // of innodb_data_file_path, on line 2 after "[mysqld]"
  Text dataFile;
  uint64_t size;
  ExpectedEdit expected;
};

// The case's option file, and the same with `value` in place of the case's.
Text OptionFile(const Text& value) { return ConcatText("[mysqld]\r\ninnodb_data_file_path = ", value, "\r\nport=3306\r\n"); }
ExpectedEdit ValueBecomes(const Text& before, const Text& after) {
  return Changed(OptionFile(after),
                 {{2, ConcatText("innodb_data_file_path = ", before), ConcatText("innodb_data_file_path = ", after)}});
}

TEST(SetInnoDbDataFileSize, WritesTheFilesSizeAsInnoDbReadsIt) {
  const DataFileCase cases[] = {
      {"the last file, extending, larger than it says: InnoDB takes it", "ibdata1:12M:autoextend", "ibdata1", 76 * kMB,
       Unchanged()},
      {"the last file, extending, smaller than it says", "ibdata1:76M:autoextend", "ibdata1", 12 * kMB,
       ValueBecomes("ibdata1:76M:autoextend", "ibdata1:12M:autoextend")},
      {"a file that does not extend must match", "ibdata1:10M;ibdata2:10M:autoextend", "IBDATA1", 20 * kMB,
       ValueBecomes("ibdata1:10M;ibdata2:10M:autoextend", "ibdata1:20M;ibdata2:10M:autoextend")},
      {"the same size", "ibdata1:10M;ibdata2:10M:autoextend", "ibdata1", 10 * kMB, Unchanged()},
      {"G stays where the size is whole gigabytes", "ibdata1:2G", "ibdata1", 1024 * kMB, ValueBecomes("ibdata1:2G", "ibdata1:1G")},
      {"else megabytes, in the unit's letter case", "ibdata1:2g", "ibdata1", 1536 * kMB, ValueBecomes("ibdata1:2g", "ibdata1:1536m")},
      {"lower-case m", "ibdata1:12m", "ibdata1", 76 * kMB, ValueBecomes("ibdata1:12m", "ibdata1:76m")},
      {"kilobytes", "ibdata1:12288K", "ibdata1", 76 * kMB, ValueBecomes("ibdata1:12288K", "ibdata1:76M")},
      {"bytes", "ibdata1:12582912", "ibdata1", 76 * kMB, ValueBecomes("ibdata1:12582912", "ibdata1:76M")},
      {"rounded down to megabytes, as InnoDB compares", "ibdata1:12M", "ibdata1", 76 * kMB + 16384,
       ValueBecomes("ibdata1:12M", "ibdata1:76M")},
      {"a Windows path with its drive's colon, escaped backslashes", "C:\\\\vemtra\\\\data\\\\ibdata1:12M;ibdata2:12M",
       "ibdata1", 76 * kMB, ValueBecomes("C:\\\\vemtra\\\\data\\\\ibdata1:12M;ibdata2:12M", "C:\\\\vemtra\\\\data\\\\ibdata1:76M;ibdata2:12M")},
      {"quotes and an end comment stay", "\"ibdata1:12M:autoextend:max:500M\" # data", "ibdata1", 10 * kMB,
       ValueBecomes("\"ibdata1:12M:autoextend:max:500M\" # data", "\"ibdata1:10M:autoextend:max:500M\" # data")},
      {"a maximum below the file's size", "ibdata1:12M:autoextend:max:50M", "ibdata1", 76 * kMB,
       Refused(EditRefusalKind::MaximumBelowSize, {2})},
      {"under a megabyte", "ibdata1:12M", "ibdata1", kMB - 1, Refused(EditRefusalKind::SizeNotWritable)},
      {"another file", "ibdata1:12M:autoextend", "ibdata2", 12 * kMB, Refused(EditRefusalKind::DataFileNotInValue, {2})},
      {"a name given twice", "a/ibdata1:10M;b/ibdata1:10M", "ibdata1", 12 * kMB, Refused(EditRefusalKind::DataFileAmbiguous, {2})},
      {"no size", "ibdata1", "ibdata1", 12 * kMB, Refused(EditRefusalKind::ValueNotUnderstood, {2})},
      {"a size of 0", "ibdata1:0M", "ibdata1", 12 * kMB, Refused(EditRefusalKind::ValueNotUnderstood, {2})},
      {"autoextend not on the last file", "ibdata1:12M:autoextend;ibdata2:10M", "ibdata1", 12 * kMB,
       Refused(EditRefusalKind::ValueNotUnderstood, {2})},
      {"autoextend in another letter case", "ibdata1:12M:AUTOEXTEND", "ibdata1", 12 * kMB,
       Refused(EditRefusalKind::ValueNotUnderstood, {2})},
      {"a raw partition", "ibdata1:10M;\\\\\\\\.\\\\D::10Gnewraw", "D:", 12 * kMB, Refused(EditRefusalKind::ValueNotUnderstood, {2})},
  };
  for (const DataFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEdit(SetInnoDbDataFileSize(OptionFile(c.value), 2, c.dataFile, c.size), c.expected);
  }
}

TEST(SetInnoDbDataFileSize, OnlyOnThatOptionsLine) {
  ExpectEdit(SetInnoDbDataFileSize("[mysqld]\ninnodb_log_file_size = 48M\n", 2, "ibdata1", kMB),
             Refused(EditRefusalKind::NotTheLine, {2}));
  ExpectEdit(SetInnoDbDataFileSize("[mysqld]\n#innodb_data_file_path = ibdata1:10M\n", 2, "ibdata1", kMB),
             Refused(EditRefusalKind::NotTheLine, {2}));
  ExpectEdit(SetInnoDbDataFileSize("[mysqld]\n", 3, "ibdata1", kMB), Refused(EditRefusalKind::LineNotFound));
  ExpectEdit(SetInnoDbDataFileSize("[mysqld]\nloose-innodb-data-file-path=ibdata1:10M", 2, "ibdata1", 12 * kMB),
             Changed("[mysqld]\nloose-innodb-data-file-path=ibdata1:12M",
                     {{2, "loose-innodb-data-file-path=ibdata1:10M", "loose-innodb-data-file-path=ibdata1:12M"}}));
}

}  // namespace
