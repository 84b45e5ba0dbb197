// The standard input as lines, for the console programs' questions.
#pragma once

#include "support/input.h"

namespace win32 {

// Reads a line at a time: from a console the characters typed, in the ANSI
// code page whatever the console's own; from a file or a pipe its bytes.
class StandardInput final : public LineInput {
 public:
  StandardInput();
  std::optional<Text> ReadLine() override;
  bool Echoes() const override;

 private:
  void* handle_;
  bool isConsole_;
};

}  // namespace win32
