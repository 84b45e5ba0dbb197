#include "servers/config_reading.h"

#include <algorithm>

std::optional<ConfigFileText> ConfigReading::Read(const Text& path, const SourceLine& where) {
  if (stopped_) return std::nullopt;
  if (fileReads_ >= kMaxConfigFileReads) {
    Stop(ReadingLimitKind::FilesBound, path, where, static_cast<uint64_t>(fileReads_));
    return std::nullopt;
  }
  ++fileReads_;
  std::optional<ConfigFileText> text = access_.read(path);
  if (!text) return std::nullopt;
  if (bytesRead_ + text->bytes.size() > kMaxConfigBytes) {
    Stop(ReadingLimitKind::BytesBound, path, where, bytesRead_);
    return std::nullopt;
  }
  bytesRead_ += text->bytes.size();
  if (text->Cut()) {
    // What follows the last line end is part of a line that goes on.
    const size_t lastEnd = text->bytes.rfind('\n');
    text->bytes.resize(lastEnd == Text::npos ? 0 : lastEnd + 1);
    const int firstNotRead = 1 + static_cast<int>(std::count(text->bytes.begin(), text->bytes.end(), '\n'));
    Say(ReadingLimit{ReadingLimitKind::FileCut, path, SourceLine{path, firstNotRead, Text()}, text->bytes.size(),
                     text->size});
  }
  return text;
}

void ConfigReading::Stop(ReadingLimitKind kind, std::string_view detail, const SourceLine& where, uint64_t done) {
  if (!stopped_) Say(ReadingLimit{kind, Text(detail), where, done, 0});
  stopped_ = true;
}

ConfigReading::Level ConfigReading::EnterFile(const Text& path) {
  Text normalised = NormalisedPath(path);
  if (filesSeen_.insert(normalised).second) filesRead_.push_back(path);
  chain_.push_back(std::move(normalised));
  return Level(chain_);
}

ConfigReading::Level ConfigReading::EnterFolder(const Text& path) {
  chain_.push_back(NormalisedPath(path));
  return Level(chain_);
}

bool ConfigReading::IsBeingRead(const Text& path) const {
  return std::find(chain_.begin(), chain_.end(), NormalisedPath(path)) != chain_.end();
}

bool ConfigReading::CountLine(const SourceLine& where) {
  if (stopped_) return false;
  if (linesRead_ >= kMaxConfigLines) {
    Stop(ReadingLimitKind::LinesBound, where.file, where, static_cast<uint64_t>(linesRead_));
    return false;
  }
  ++linesRead_;
  return true;
}

bool ConfigReading::ListProblemOfKind(int kind, std::string_view detail, const SourceLine& where) {
  Text key = ConcatText(std::to_string(kind), "\x1F", detail, "\x1F", NormalisedPath(where.file), "\x1F",
                        std::to_string(where.line));
  if (problemsSeen_.count(key) != 0) return false;
  if (problemsSeen_.size() >= kMaxConfigProblems) {
    if (!problemsBoundSaid_) Say(ReadingLimit{ReadingLimitKind::ProblemsBound, Text(), where, kMaxConfigProblems, 0});
    problemsBoundSaid_ = true;
    return false;
  }
  problemsSeen_.insert(std::move(key));
  return true;
}
