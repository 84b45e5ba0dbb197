// How Apache cuts its configuration into lines and words: physical lines
// ending in a backslash joined with the next, the arguments split on
// blanks with their quotes. Used by the Apache reader only.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "servers/config_lines.h"
#include "support/text.h"

// A line as Apache reads it: physical lines ending in a backslash are
// joined with the next, without that backslash.
struct ApacheLine {
  int number = 0;        // of the first physical line
  Text text;             // at most `maxBytes` of JoinedApacheLines
  bool tooLong = false;  // the joined line was longer: `text` holds its beginning
};

class JoinedApacheLines {
 public:
  // `cut`: the content is the beginning of a larger file, so a line that
  // continues past its end is no whole line.
  JoinedApacheLines(std::string_view content, bool cut, size_t maxBytes)
      : lines_(content), cut_(cut), maxBytes_(maxBytes) {}

  // The next line; nothing after the last one.
  std::optional<ApacheLine> Next();

 private:
  ConfigLines lines_;
  bool cut_;
  size_t maxBytes_;
};

// The arguments of a line split as Apache splits them: on blanks, a word in
// double or single quotes taken whole without its quotes (a backslash
// before the quote character or before a backslash stands for that
// character), a double backslash outside quotes as one.
std::vector<Text> ApacheWords(std::string_view line);
