// Text output of the console programs: ANSI bytes, written as they come or
// a line at a time. Portable: src/platform/win32/console_output.h writes to
// the standard handles (converted for the console when it needs it);
// TextSink collects everything into a Text (tests, or text assembled before
// it goes out).
#pragma once

#include <string_view>

#include "support/text.h"

class OutputSink {
 public:
  OutputSink() = default;
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;
  virtual ~OutputSink() = default;

  // The bytes as they are.
  virtual void Write(std::string_view ansi) = 0;

  // Sends out what is held back (a sink may wait for the end of a line),
  // as before waiting for the user's answer.
  virtual void Flush() {}

  // The bytes and a line end ("\n").
  void Line(std::string_view ansi = {}) {
    Write(ansi);
    Write("\n");
  }
};

class TextSink final : public OutputSink {
 public:
  void Write(std::string_view ansi) override { text_.append(ansi); }
  const Text& Contents() const { return text_; }

 private:
  Text text_;
};
