// my.ini saved as UTF-8 with a byte order mark: the mark removed, UTF-8
// text converted to the ANSI code page through a small table of
// characters, each case's file compared whole. Narrow literals are GBK
// bytes; u8 literals UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "file_edit_expectations.h"
#include "repair/option_file_encoding.h"

namespace {

Text Utf8(std::u8string_view text) { return Text(text.begin(), text.end()); }

const Text kMark = "\xEF\xBB\xBF";

// The code page of the test: ASCII and four characters.
std::optional<Text> TableConversion(std::string_view utf8) {
  const std::pair<Text, Text> table[] = {
      {Utf8(u8"数"), "数"}, {Utf8(u8"据"), "据"}, {Utf8(u8"目"), "目"}, {Utf8(u8"录"), "录"}};
  Text ansi;
  size_t i = 0;
  while (i < utf8.size()) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ansi += utf8[i++];
      continue;
    }
    bool found = false;
    for (const auto& [from, to] : table) {
      if (utf8.substr(i, from.size()) == from) {
        ansi += to;
        i += from.size();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return ansi;
}

struct EncodingCase {
  const char* what;
  Text content;
  ExpectedEdit expected;
};

TEST(ReencodeMySqlOptionFile, RemovesTheMarkAndConvertsUtf8Text) {
  const EncodingCase cases[] = {
      {"ASCII: only the mark goes", kMark + "[mysqld]\r\nport=3306\r\n",
       Changed("[mysqld]\r\nport=3306\r\n", {{.line = 1, .before = kMark + "[mysqld]", .after = "[mysqld]", .byteOrderMarkRemoved = true}})},
      {"UTF-8 lines converted, line ends kept", kMark + "[mysqld]\r\n" + Utf8(u8"# 数据目录") + "\n" + Utf8(u8"datadir=D:/数据") + "\r\nport=3306",
       Changed("[mysqld]\r\n# 数据目录\ndatadir=D:/数据\r\nport=3306",
               {{.line = 1, .before = kMark + "[mysqld]", .after = "[mysqld]", .byteOrderMarkRemoved = true},
                {.line = 2, .before = Utf8(u8"# 数据目录"), .after = "# 数据目录"},
                {.line = 3, .before = Utf8(u8"datadir=D:/数据"), .after = "datadir=D:/数据"}})},
      {"the first line converted too", kMark + Utf8(u8"#目录") + "\n",
       Changed("#目录\n", {{.line = 1, .before = kMark + Utf8(u8"#目录"), .after = "#目录", .byteOrderMarkRemoved = true}})},
      {"characters the code page lacks: nothing changes",
       kMark + "[mysqld]\n" + Utf8(u8"# ok 数据") + "\n" + Utf8(u8"# café") + "\n" + Utf8(u8"datadir=D:/\U0001F600") + "\n",
       Refused(EditRefusalKind::NotConvertible, {3, 4})},
      {"no valid UTF-8 (already ANSI): only the mark goes", kMark + "[mysqld]\n# 数据目录\n",
       Changed("[mysqld]\n# 数据目录\n", {{.line = 1, .before = kMark + "[mysqld]", .after = "[mysqld]", .byteOrderMarkRemoved = true}})},
      {"the mark alone", kMark, Changed("", {{.line = 1, .before = kMark, .after = "", .byteOrderMarkRemoved = true}})},
      {"without the mark nothing changes", "[mysqld]\n" + Utf8(u8"# 数据") + "\n", Unchanged()},
      {"no text", kMark + Text("[\0m\0]\0", 6), Refused(EditRefusalKind::NotText)},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEdit(ReencodeMySqlOptionFile(c.content, TableConversion), c.expected);
  }
}

TEST(IsValidUtf8, RefusesWhatDecodersRefuse) {
  struct Utf8Case {
    Text bytes;
    bool valid;
  };
  const Utf8Case cases[] = {
      {"", true},
      {"plain ASCII", true},
      {Utf8(u8"数据 café \U0001F600"), true},
      {"数据", false},                 // GBK
      {"\xC0\x80", false},             // overlong NUL
      {"\xE0\x80\x80", false},         // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xE6\x95", false},             // cut short
      {"\x80", false},                 // a continuation byte alone
      {"\xF8\x88\x80\x80\x80", false}, // a five-byte form
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << EscapeControlCharacters(c.bytes);
}

}  // namespace
