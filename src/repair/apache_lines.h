// Apache's configuration lines and words with their places in the file's
// bytes, so that a transform edits exactly the bytes the reader
// (servers/apache_syntax.h) takes for an argument; and how httpd itself
// splits a line into words, byte by byte, to check that it reads an edited
// line as the reader does.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "support/text.h"

// A line as JoinedApacheLines gives it (physical lines ending in a
// backslash joined with the next, without that backslash and what follows
// it), with the file offset of each of its bytes.
struct ApacheLogicalLine {
  int number = 0;              // of its first physical line
  Text text;
  std::vector<size_t> origin;  // origin[i]: the file offset of text[i]
};

std::vector<ApacheLogicalLine> ApacheLogicalLines(std::string_view content);

// Whether a physical line continues onto the next: for the reader, its
// last character (blanks aside) is a backslash; for httpd, its last byte.
bool ReaderContinuesLine(std::string_view physical);
bool HttpdContinuesLine(std::string_view physical);

// A word of a line as ApacheWords splits it.
struct ApacheWordSpan {
  size_t begin = 0;         // of the word, its quote included
  size_t end = 0;
  size_t contentBegin = 0;  // inside the quotes
  size_t contentEnd = 0;
  char quote = 0;           // '"', '\'' or 0
};

// The words of `line`; for a section's opening tag ("<Directory ...>")
// only what stands before its last '>', as httpd takes a section's
// arguments.
std::vector<ApacheWordSpan> ApacheWordSpans(std::string_view line);

// The text whose words are a line's words: for a section's opening tag,
// what stands before its last '>'.
std::string_view ApacheWordsText(std::string_view line);

// The words as httpd splits them (ap_getword_conf): byte by byte, so a
// trail byte 0x5C is a backslash to it; in quotes a backslash before the
// quote or a backslash stands for that byte, outside quotes a double
// backslash for one.
std::vector<Text> HttpdWords(std::string_view line);

// The variables Define'd so far, by name in any letter case as the reader
// looks them up, and lines expanded with them as the reader expands them
// before it splits a line into words.
class ApacheVariables {
 public:
  using Variable = std::pair<Text, Text>;  // name as Define'd, value

  void Set(std::string_view name, Text value);
  // The value; nothing for a name not Define'd with a value.
  const Text* Find(std::string_view name) const;
  // Follows a `Define name value` or `Undefine name` among a line's words
  // as read.
  void Follow(const std::vector<Text>& words);
  // The line with each ${NAME} of a variable replaced by its value, any
  // other as written.
  Text Expanded(std::string_view line) const;
  // Each variable once, in the order first Define'd.
  const std::vector<Variable>& All() const { return variables_; }

 private:
  std::vector<Variable> variables_;
};

// The names of the ${NAME} references in a text.
std::vector<Text> VariablesUsed(std::string_view text);
