// The text routines, as tables of cases. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <vector>

#include "support/text.h"

namespace {

// 運 is DF 5C in GBK: its trail byte is a backslash.
const Text kYun = "運";

TEST(Gbk, LiteralsAreDoubleByte) {
  EXPECT_EQ(Text("8.0前").size(), 5u);
  EXPECT_EQ(kYun.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(kYun[1]), 0x5C);
}

TEST(ConcatText, JoinsWithoutAddingAnything) {
  EXPECT_EQ(ConcatText("C:\\vemtra_pro", "\\Extensions\\", "mysql"), "C:\\vemtra_pro\\Extensions\\mysql");
  EXPECT_EQ(ConcatText(Text(), Text()), "");
  EXPECT_EQ(ConcatText("\"", "D:\\a b", "\\bin\\httpd.exe", "\"", " -k install"),
            "\"D:\\a b\\bin\\httpd.exe\" -k install");
}

struct CompareCase {
  Text a, b;
  int expected;
};

TEST(CompareText, OrdersUnsignedBytes) {
  const CompareCase cases[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"a", "A", 1},
      {"A", "a", -1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"\x7f", "\x80", -1},  // bytes compare as unsigned
      {"8.0前", "8.0后", CompareText("前", "后")},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareText(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  EXPECT_NE(CompareText("8.0前", "8.0后"), 0);
}

TEST(SortTexts, ByBytesOrIgnoringCase) {
  // '_' (0x5F) stands between the upper- and the lower-case letters, and a
  // GBK lead byte after every ASCII byte.
  std::vector<Text> names{"b.conf", "\xB0\xA1.conf", "A.conf", "_x.conf", "a.conf"};
  std::vector<Text> byBytes = names;
  SortTexts(byBytes, TextOrder::Bytes);
  EXPECT_EQ(byBytes, (std::vector<Text>{"A.conf", "_x.conf", "a.conf", "b.conf", "\xB0\xA1.conf"}));
  SortTexts(names, TextOrder::IgnoringCase);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(ToUpper(names[0]), "A.CONF");
  EXPECT_EQ(ToUpper(names[1]), "A.CONF");
  EXPECT_EQ(names[2], "b.conf");
  EXPECT_EQ(names[3], "_x.conf");
  EXPECT_EQ(names[4], "\xB0\xA1.conf");
}

TEST(TextSet, HoldsEachTextOnce) {
  TextSet set;
  EXPECT_TRUE(set.Insert("KERNEL32.DLL"));
  EXPECT_TRUE(set.Insert("ADVAPI32.DLL"));
  EXPECT_TRUE(set.Insert(""));
  EXPECT_FALSE(set.Insert("KERNEL32.DLL"));
  EXPECT_TRUE(set.Insert("kernel32.dll"));  // letters compare as written
  EXPECT_FALSE(set.Insert(""));
  EXPECT_EQ(set.Size(), 4u);
}

constexpr size_t kNone = Text::npos;

struct FindCase {
  Text text, needle;
  size_t from;
  bool ignoreCase;
  size_t expected;
};

TEST(FindText, PositionsStartsAndCase) {
  const FindCase cases[] = {
      {"abcabc", "c", 0, false, 2},
      {"abcabc", "c", 3, false, 5},
      {"abcabc", "c", 6, false, kNone},
      {"abcabc", "c", kNone, false, kNone},
      {"abc", "", 0, false, 0},
      {"abc", "", 1, false, 1},
      {"abc", "", 2, false, 2},
      {"abc", "", 3, false, kNone},
      {"", "", 0, false, kNone},
      {"", "a", 0, false, kNone},
      {"ab", "abc", 0, false, kNone},
      {"D:\\vemtra\\Extensions\\mysql5.7.26", "\\MySQL", 0, false, kNone},
      {"D:\\vemtra\\Extensions\\mysql5.7.26", "\\MySQL", 0, true, 20},
      {"D:\\vemtra\\Extensions\\MySQL5.7.26", "\\MySQL", 0, false, 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.text, c.needle, c.from, c.ignoreCase), c.expected)
        << c.text << " / " << c.needle << " from " << c.from;
  }
}

TEST(FindText, NeverMatchesInsideADoubleByteCharacter) {
  // The trail byte of 運 is a backslash; only the real separators count.
  Text path = "D:\\x" + kYun + "MySQL5.7.26";
  EXPECT_EQ(FindText(path, "\\MySQL"), kNone);
  EXPECT_EQ(FindText(path, "\\MySQL", 0, true), kNone);
  Text withSeparator = "D:\\x" + kYun + "\\MySQL5.7.26";
  EXPECT_EQ(FindText(withSeparator, "\\MySQL"), 6u);
  EXPECT_EQ(FindText(withSeparator, "\\"), 2u);
  // A one-byte needle equal to a trail byte is found only as a byte of its own.
  EXPECT_EQ(FindText(kYun + kYun + "\\", "\\"), 4u);
  // Ignoring case never folds the trail byte of a character: 0x81 0x61 is
  // not 0x81 0x41.
  EXPECT_EQ(FindText("x\x81\x61", "\x81\x41", 0, true), kNone);
  EXPECT_EQ(FindText("x\x81\x61" "a", "\x81\x61" "A", 0, true), 1u);
}

TEST(FindText, LeadByteAsTheLastByte) {
  EXPECT_EQ(FindText("ab\x81", "\x81"), 2u);
  EXPECT_EQ(FindText("ab\x81", "b\x81"), 1u);
  EXPECT_EQ(FindText("\x81", "\x81\x40"), kNone);
}

struct ReplaceCase {
  Text text, find, replacement, expected;
};

TEST(ReplaceText, EveryOccurrenceAtCharacterStarts) {
  const ReplaceCase cases[] = {
      {"a\"b\"", "\"", "'", "a'b'"},
      {"aaa", "a", "aa", "aaaaaa"},  // scanning goes on after the replacement
      {"aaaa", "aa", "b", "bb"},
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"abc", "B", "x", "abc"},  // letter case counts
      {kYun + "\\", "\\", "/", kYun + "/"},
      {"x\x81", "\x81", "y", "xy"},  // a lead byte at the end stands alone
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement), c.expected) << c.text;
}

TEST(ToUpper, LettersOnlyOutsideDoubleByteCharacters) {
  EXPECT_EQ(ToUpper("localsystem"), "LOCALSYSTEM");
  EXPECT_EQ(ToUpper("NT AUTHORITY\\LocalService"), "NT AUTHORITY\\LOCALSERVICE");
  EXPECT_EQ(ToUpper("\x81\x61" "a"), "\x81\x61" "A");
  EXPECT_EQ(ToUpper("a\x81"), "A\x81");
  EXPECT_EQ(ToUpper(""), "");
}

TEST(ToLower, TheSameFoldTheOtherWay) {
  EXPECT_EQ(ToLower("Innodb_Buffer_POOL"), "innodb_buffer_pool");
  EXPECT_EQ(ToLower("\x81\x41" "A"), "\x81\x41" "a");  // a trail byte 0x41 is no 'A'
  EXPECT_EQ(ToLower("A\x81"), "a\x81");
  EXPECT_EQ(ToLower("09@[`{"), "09@[`{");  // the bytes beside the letters
  EXPECT_EQ(ToUpper(ToLower("MySQL " + kYun)), ToUpper("mysql " + kYun));
}

struct AffixCase {
  Text text, affix;
  bool starts, ends;
};

TEST(StartsWithEndsWith, EndsOnlyWhereACharacterBegins) {
  const AffixCase cases[] = {
      {"mysqld-5.7", "mysqld", true, false},
      {"my.ini", ".ini", false, true},
      {"x", "", true, true},
      {"", "x", false, false},
      {"ab", "abc", false, false},
      {"MFC140U", "U", false, true},
      {"\x81U", "U", false, false},  // the trail byte of a double-byte character
      {"C:\\" + kYun, "\\", false, false},
      {"C:\\" + kYun, kYun, false, true},
  };
  for (const AffixCase& c : cases) {
    EXPECT_EQ(StartsWith(c.text, c.affix), c.starts) << c.text << " / " << c.affix;
    EXPECT_EQ(EndsWith(c.text, c.affix), c.ends) << c.text << " / " << c.affix;
  }
}

struct TrimCase {
  Text text, blanks;
  Text start, end, both;
};

TEST(Trimmed, WhiteSpaceOrTheBytesGiven) {
  const TrimCase cases[] = {
      {" \t\r\n\v\fport = 1 \r\n", Text(kWhiteSpace), "port = 1 \r\n", " \t\r\n\v\fport = 1", "port = 1"},
      {"  ", Text(kWhiteSpace), "", "", ""},
      {"", Text(kWhiteSpace), "", "", ""},
      {"\tC:\\x\\ \r", " \t", "C:\\x\\ \r", "\tC:\\x\\ \r", "C:\\x\\ \r"},
      {"file.log. . ", " .", "file.log. . ", "file.log", "file.log"},
      {kYun + " ", Text(kWhiteSpace), kYun + " ", kYun, kYun},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(TrimmedStart(c.text, c.blanks), c.start) << c.text;
    EXPECT_EQ(TrimmedEnd(c.text, c.blanks), c.end) << c.text;
    EXPECT_EQ(Trimmed(c.text, c.blanks), c.both) << c.text;
  }
  for (char c : kWhiteSpace) EXPECT_TRUE(IsWhiteSpace(c)) << int(c);
  for (char c : {'\0', 'a', '\x1F', '\x0E', '\x81'}) EXPECT_FALSE(IsWhiteSpace(c)) << int(c);
}

TEST(AppendCharacterAt, OneCharacterOneOrTwoBytes) {
  const Text text = "a" + kYun + "\x81";
  Text copied;
  std::vector<size_t> positions;
  for (size_t i = 0; i < text.size();) {
    AppendCharacterAt(copied, text, i);
    positions.push_back(i);
  }
  EXPECT_EQ(copied, text);
  EXPECT_EQ(positions, (std::vector<size_t>{1, 3, 4}));  // a lead byte at the end stands alone
}

TEST(HasExtension, ADotInTheLastPart) {
  EXPECT_TRUE(HasExtension("C:\\logs\\mysql.err"));
  EXPECT_TRUE(HasExtension("libapr-1.dll"));
  EXPECT_FALSE(HasExtension("C:\\logs.d\\mysql"));
  EXPECT_FALSE(HasExtension("D:/logs.d/mysql"));
  EXPECT_FALSE(HasExtension("MSVCR110"));
  EXPECT_FALSE(HasExtension(""));
  EXPECT_TRUE(HasExtension(kYun + ".log"));
}

struct BetweenCase {
  Text text, startMarker, endMarker;
  Text expected;
};

TEST(TextBetween, Markers) {
  const BetweenCase cases[] = {
      {"D:\\x\\Extensions\\MySQL5.7.26", "", "\\MySQL", "D:\\x\\Extensions"},
      {"D:\\x\\Extensions\\MySQL5.7.26", "Extensions\\", "", ""},
      {"D:\\MySQL\\Extensions\\MySQL5.7.26", "", "\\MySQL", "D:"},
      {"\\MySQL5.7.26", "", "\\MySQL", ""},
      {"", "", "\\MySQL", ""},
      {"D:\\x\\mysql5.7.26", "", "\\MySQL", ""},
      {"say \"hello\" and \"bye\"", "\"", "\"", "hello"},
      {"<a><a>", "<a>", "<a>", ""},  // end marker right after the start marker
      {"[x]", "[", "]", "x"},
      {"[x", "[", "]", ""},
      {"x]", "[", "]", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker), c.expected)
        << c.text << " [" << c.startMarker << "] [" << c.endMarker << "]";
  }
  EXPECT_EQ(TextBetween("D:\\x\\Extensions\\mysql5.7.26", "", "\\MySQL", true), "D:\\x\\Extensions");
}

TEST(TextBetween, SeparatorInsideACharacterIsNotAMarker) {
  Text path = "D:\\x" + kYun + "\\MySQL5.7.26";
  EXPECT_EQ(TextBetween(path, "", "\\MySQL"), "D:\\x" + kYun);
  EXPECT_EQ(TextBetween("D:\\x" + kYun + "MySQL5.7.26", "", "\\MySQL"), "");
}

struct EscapeCase {
  const char* text;
  const char* shown;
};

TEST(EscapeControlCharacters, OnlyControlBytesAndEachOnItsOwn) {
  const EscapeCase cases[] = {
      {"", ""},
      {"Apache2.4", "Apache2.4"},
      {"C:\\new\\x.exe", "C:\\new\\x.exe"},  // a backslash is kept as it is
      {"a\nb", "a\\x0Ab"},
      {"\r\n", "\\x0D\\x0A"},
      {"\t\x01\x1F \x7F~", "\\x09\\x01\\x1F \\x7F~"},
      {"服务\n名", "服务\\x0A名"},  // double-byte characters pass whole
      {"\x81\x7E", "\x81\x7E"},     // a trail byte below 0x80 is not a control byte
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeControlCharacters(c.text), c.shown) << c.text;
  }
  EXPECT_EQ(EscapeControlCharacters(std::string_view("a\0b", 3)), "a\\x00b");
}

struct PathCase {
  Text a, b;
  bool same;
};

TEST(SameWindowsPath, NormalisesSeparatorsAndCase) {
  const PathCase cases[] = {
      {"C:\\Web Dir\\bin\\httpd.exe", "c:/web dir//BIN\\HTTPD.EXE", true},
      {"C:\\a\\" + kYun + "\\x", "C:\\A\\" + kYun + "\\X", true},
      {"C:\\" + kYun + "\\x", "C:\\" + kYun + "x", false},  // 運's trail byte is no separator
      {"C:\\" + kYun + "a", "c:\\" + kYun + "A", true},
      {"C:\\\x81\x61", "C:\\\x81\x41", false},
      {"C:\\a", "D:\\a", false},
      {"C:\\ab", "C:\\a\\b", false},
      {"C:\\a\\", "C:\\a", true},
      {"C:\\", "C:", false},  // the root, and the current folder of the drive
      {"\\\\host\\share", "\\host\\share", false},
  };
  for (const PathCase& c : cases) EXPECT_EQ(SameWindowsPath(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(NormalisedPath, OneSpelling) {
  EXPECT_EQ(NormalisedPath("c:/Web//x/"), "C:\\WEB\\X");
  EXPECT_EQ(NormalisedPath("c:/"), "C:\\");
  EXPECT_EQ(NormalisedPath("//host/share/"), "\\\\HOST\\SHARE");
  EXPECT_EQ(NormalisedPath("C:\\" + kYun), "C:\\" + kYun);  // the trail byte 0x5C stays
}

TEST(IsPathInside, WholeFolderNamesOnly) {
  const PathCase cases[] = {
      {"C:\\vemtra\\Extensions", "C:\\vemtra", true},
      {"c:/VEMTRA", "C:\\vemtra\\", true},
      {"C:\\vemtra_pro\\Extensions", "C:\\vemtra", false},  // a text prefix is no parent
      {"C:\\vemtra2", "C:\\vemtra", false},
      {"C:\\x", "C:\\", true},
      {"D:\\x", "C:\\", false},
      {"C:\\" + kYun + "\\x", "C:\\" + kYun, true},
      {"C:\\" + kYun + "x", "C:\\" + kYun, false},
      {"C:\\x", "", false},
  };
  for (const PathCase& c : cases) EXPECT_EQ(IsPathInside(c.a, c.b), c.same) << c.a << " in " << c.b;
}

struct PartsCase {
  Text path, parent, last;
  std::vector<Text> parts;
};

TEST(PathParts, ParentLastAndNamesOutsideDoubleByteCharacters) {
  const PartsCase cases[] = {
      {"C:\\x\\bin\\httpd.exe", "C:\\x\\bin", "httpd.exe", {"C:", "x", "bin", "httpd.exe"}},
      {"C:/x//y/", "C:/x//y", "", {"C:", "x", "y"}},
      {"httpd.exe", "", "httpd.exe", {"httpd.exe"}},
      {"C:\\" + kYun + "a", "C:", kYun + "a", {"C:", kYun + "a"}},  // 運's trail byte is no separator
      {"", "", "", {}},
  };
  for (const PartsCase& c : cases) {
    EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
    EXPECT_EQ(LastPathPart(c.path), c.last) << c.path;
    EXPECT_EQ(PathParts(c.path), c.parts) << c.path;
  }
  EXPECT_EQ(WithSeparators("C:\\a/b\\" + kYun, '/'), "C:/a/b/" + kYun);
  EXPECT_EQ(WithSeparators("C:/a/b", '\\'), "C:\\a\\b");
}

}  // namespace
