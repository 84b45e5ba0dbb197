// The standard output and error handles as output sinks, for the console
// programs.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/output.h"

namespace win32 {

// Text goes out a line at a time, so a double-byte character is never split
// between two writes. On a console whose output code page differs from the
// ANSI code page it is converted to the console's; to a file or a pipe the
// ANSI bytes pass unchanged. What is pending goes out at Flush and when the
// sink goes.
class StandardOutput final : public OutputSink {
 public:
  enum Stream { kOutput, kError };

  explicit StandardOutput(Stream stream);
  ~StandardOutput() override;

  void Write(std::string_view ansi) override;
  void Flush() override;

 private:
  void WriteOut(size_t length);

  void* handle_;
  bool isConsole_;
  Text pending_;
};

}  // namespace win32
