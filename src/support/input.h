// Lines typed by the user of a console program (an answer to a question).
// Portable: src/platform/win32/console_input.h reads the standard input;
// TextInput gives prepared lines (tests).
#pragma once

#include <deque>
#include <optional>
#include <utility>

#include "support/text.h"

class LineInput {
 public:
  LineInput() = default;
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;
  virtual ~LineInput() = default;

  // The next line without its line end; nothing at the end of the input.
  virtual std::optional<Text> ReadLine() = 0;
  // Whether a line shows on the screen as it is typed, its line end too
  // (a console): a question's answer then needs no line end of its own.
  virtual bool Echoes() const { return false; }
};

class TextInput final : public LineInput {
 public:
  explicit TextInput(std::deque<Text> lines = {}) : lines_(std::move(lines)) {}
  std::optional<Text> ReadLine() override {
    if (lines_.empty()) return std::nullopt;
    Text line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

 private:
  std::deque<Text> lines_;
};
