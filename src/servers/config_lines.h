// A configuration file cut into lines as both servers read theirs: a UTF-8
// byte order mark before the first line set aside (each reader judges it
// as its server does), lines ending in LF or CRLF, numbered from 1.
#pragma once

#include <optional>
#include <string_view>

struct ConfigLine {
  int number = 0;
  std::string_view text;  // without its line end
  bool ended = false;     // a line end follows it: false only for a last line without one
};

class ConfigLines {
 public:
  explicit ConfigLines(std::string_view content);

  bool StartsWithByteOrderMark() const { return byteOrderMark_; }

  // The next line; nothing after the last one.
  std::optional<ConfigLine> Next();

 private:
  std::string_view content_;
  size_t pos_ = 0;
  int number_ = 0;
  bool byteOrderMark_ = false;
};

// The number of the line holding the first NUL byte (a file saved as
// UTF-16, or no text at all); nothing when there is none.
std::optional<int> LineOfFirstNul(std::string_view content);
