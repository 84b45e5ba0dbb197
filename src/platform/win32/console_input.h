// The standard input as lines, for the console programs' questions.
#pragma once

#include "support/input.h"

namespace win32 {

// Reads a line at a time; from a console whose input code page differs from
// the ANSI code page the line is converted to the ANSI one.
class StandardInput final : public LineInput {
 public:
  StandardInput();
  std::optional<Text> ReadLine() override;

 private:
  void* handle_;
  bool isConsole_;
};

}  // namespace win32
