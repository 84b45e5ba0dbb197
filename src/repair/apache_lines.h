// Apache's configuration lines and words with their places in the file's
// bytes, so that a transform edits exactly the bytes the reader
// (servers/apache_syntax.h) takes for an argument; and how httpd itself
// splits a line into words, byte by byte, to check that it reads an edited
// line as the reader does.
#pragma once

#include <string_view>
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
