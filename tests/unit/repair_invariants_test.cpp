// What every transform keeps, over texts made of the pieces that trouble
// them (roots in several spellings, quotes, backslashes, a double-byte
// character whose second byte is 0x5C, blanks, '#', line ends of both
// kinds): a changed file differs from the old one only in the lines the
// result names, each line's end and the byte order mark stay, and the
// changed lines' texts are those of the files.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "repair/innodb_data_file.h"
#include "repair/listen_port.h"
#include "repair/option_comment.h"
#include "repair/relocation.h"
#include "servers/config_lines.h"

namespace {

struct SplitLine {
  Text text;
  bool ended = false;
  bool crlf = false;
};

struct SplitFile {
  bool mark = false;
  std::vector<SplitLine> lines;
};

SplitFile Split(std::string_view content) {
  SplitFile file;
  ConfigLines lines(content);
  while (std::optional<ConfigLine> line = lines.Next()) {
    const size_t end = static_cast<size_t>(line->text.data() - content.data()) + line->text.size();
    file.lines.push_back(SplitLine{Text(line->text), line->ended, end < content.size() && content[end] == '\r'});
  }
  file.mark = lines.StartsWithByteOrderMark();
  return file;
}

void ExpectOnlyNamedLinesChanged(const Text& before, const FileEdit& edit) {
  if (edit.outcome != EditOutcome::Changed) {
    EXPECT_TRUE(edit.content.empty());
    EXPECT_TRUE(edit.changes.empty());
    return;
  }
  ASSERT_FALSE(edit.changes.empty());
  const SplitFile old = Split(before);
  const SplitFile now = Split(edit.content);
  EXPECT_EQ(old.mark, now.mark);
  ASSERT_EQ(old.lines.size(), now.lines.size());
  size_t named = 0;
  for (size_t i = 0; i < old.lines.size(); ++i) {
    EXPECT_EQ(old.lines[i].ended, now.lines[i].ended);
    EXPECT_EQ(old.lines[i].crlf, now.lines[i].crlf);
    if (named < edit.changes.size() && edit.changes[named].line == static_cast<int>(i) + 1) {
      EXPECT_EQ(edit.changes[named].before, old.lines[i].text);
      EXPECT_EQ(edit.changes[named].after, now.lines[i].text);
      EXPECT_NE(old.lines[i].text, now.lines[i].text);
      ++named;
    } else {
      EXPECT_EQ(old.lines[i].text, now.lines[i].text) << "line " << i + 1 << " changed unnamed";
    }
  }
  EXPECT_EQ(named, edit.changes.size());
}

// Lines of a line's start, then pieces, then a line end.
const char* const kStarts[] = {"", "  ", "#", "\xEF\xBB\xBF", "Define SRVROOT ", "DocumentRoot ", "<Directory ",
                               "Listen ", "datadir=", "innodb_data_file_path=", "!include ", "[mysqld]",
                               "ErrorLog \"|", "loose-datadir = ", "Listen 80", " Listen [::]:80 https",
                               "innodb_data_file_path = ibdata1:100M:autoextend", "innodb_data_file_path=ibdata1:12M;x:1G"};
const char* const kPieces[] = {"C:/vemtra_pro", "C:\\vemtra_pro", "c:\\\\VEMTRA_PRO", "C:/vemtra_pro2", "/x", "\\bin",
                               "\\\\data", "\"", "'", " ", "\t", "#", ";", "=", "${SRVROOT}", "運", "数据", "\\", "\r",
                               ">", "80", "[::]:", "0.0.0.0:", "ibdata1:", "12M", ":autoextend", ":max:", "|"};
const char* const kEnds[] = {"\n", "\r\n", "\\\n"};

TEST(RepairTransforms, ChangeNothingButTheLinesTheyName) {
  std::mt19937 random(20240611);
  const auto any = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
  const Text newRoots[] = {"D:\\web dir\\vemtra", "D:\\運", "E:\\tools\\c#", "D:\\", "D:\\数据\\運\\x"};
  int changed = 0;
  for (int round = 0; round < 4000; ++round) {
    Text content;
    for (size_t lines = 1 + any(5); lines > 0; --lines) {
      content += kStarts[any(std::size(kStarts))];
      for (size_t n = any(6); n > 0; --n) content += kPieces[any(std::size(kPieces))];
      if (lines > 1 || any(2) == 0) content += kEnds[any(std::size(kEnds))];
    }
    const Text& newRoot = newRoots[static_cast<size_t>(round) % std::size(newRoots)];
    SCOPED_TRACE(EscapeControlCharacters(content) + " -> " + newRoot);
    const int line = 1 + round % 3;
    const FileEdit edits[] = {
        RelocateApacheConfig(content, "C:\\vemtra_pro", newRoot), RelocateMySqlOptions(content, "C:\\vemtra_pro", newRoot),
        MoveListenPort(content, line, 8080), CommentOutMySqlOption(content, line, "datadir"),
        SetInnoDbDataFileSize(content, line, "ibdata1", 76u << 20)};
    for (const FileEdit& edit : edits) {
      ExpectOnlyNamedLinesChanged(content, edit);
      changed += edit.outcome == EditOutcome::Changed;
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(changed, 1000);  // the texts do reach the transforms' changes
}

}  // namespace
