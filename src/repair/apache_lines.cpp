#include "repair/apache_lines.h"

#include "repair/file_lines.h"

namespace {

// Where the backslash that continues the line stands for the reader (blanks
// may follow it), npos when the line does not continue; as
// JoinedApacheLines decides it.
size_t ContinuationAt(std::string_view physical) {
  const std::string_view content = Trimmed(physical);
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < content.size(); i += CharWidth(content, i)) last = i;
  if (last == std::string_view::npos || content[last] != '\\') return std::string_view::npos;
  return static_cast<size_t>(content.data() - physical.data()) + last;
}

bool IsSectionTag(std::string_view line) {
  const std::string_view trimmed = TrimmedStart(line);
  return StartsWith(trimmed, "<") && !StartsWith(trimmed, "</");
}

}  // namespace

bool ReaderContinuesLine(std::string_view physical) { return ContinuationAt(physical) != std::string_view::npos; }

bool HttpdContinuesLine(std::string_view physical) { return !physical.empty() && physical.back() == '\\'; }

std::vector<ApacheLogicalLine> ApacheLogicalLines(std::string_view content) {
  std::vector<ApacheLogicalLine> lines;
  bool continues = false;
  for (const PhysicalLine& physical : PhysicalLines(content)) {
    const std::string_view text = physical.Text(content);
    if (!continues) lines.push_back(ApacheLogicalLine{physical.number, Text(), {}});
    ApacheLogicalLine& line = lines.back();
    const size_t continuation = ContinuationAt(text);
    const std::string_view own = text.substr(0, continuation);
    line.text.append(own);
    for (size_t i = 0; i < own.size(); ++i) line.origin.push_back(physical.begin + i);
    continues = continuation != std::string_view::npos;
  }
  return lines;
}

std::string_view ApacheWordsText(std::string_view line) {
  if (!IsSectionTag(line)) return line;
  const size_t close = line.rfind('>');  // '>' is never a trail byte
  return close == std::string_view::npos ? line : line.substr(0, close);
}

std::vector<ApacheWordSpan> ApacheWordSpans(std::string_view line) {
  line = ApacheWordsText(line);
  std::vector<ApacheWordSpan> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsWhiteSpace(line[i])) ++i;
    if (i >= line.size()) break;
    ApacheWordSpan word;
    word.begin = i;
    const char quote = line[i];
    if (quote == '"' || quote == '\'') {
      word.quote = quote;
      word.contentBegin = ++i;
      while (i < line.size() && line[i] != quote) {
        const bool pair = line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == quote || line[i + 1] == '\\');
        i += pair ? 2 : CharWidth(line, i);
      }
      word.contentEnd = i;
      if (i < line.size()) ++i;
    } else {
      word.contentBegin = i;
      while (i < line.size() && !IsWhiteSpace(line[i])) {
        const bool pair = line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\';
        i += pair ? 2 : CharWidth(line, i);
      }
      word.contentEnd = i;
    }
    word.end = i;
    words.push_back(word);
  }
  return words;
}

std::vector<Text> HttpdWords(std::string_view line) {
  line = ApacheWordsText(line);
  std::vector<Text> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsWhiteSpace(line[i])) ++i;
    if (i >= line.size()) break;
    Text word;
    const char quote = (line[i] == '"' || line[i] == '\'') ? line[i] : 0;
    if (quote) ++i;
    while (i < line.size() && (quote ? line[i] != quote : !IsWhiteSpace(line[i]))) {
      const bool pair = line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || (quote && line[i + 1] == quote));
      if (pair) ++i;
      word += line[i++];
    }
    if (quote && i < line.size()) ++i;
    words.push_back(std::move(word));
  }
  return words;
}

void ApacheVariables::Set(std::string_view name, Text value) {
  for (Variable& variable : variables_) {
    if (ToUpper(variable.first) == ToUpper(name)) {
      variable.second = std::move(value);
      return;
    }
  }
  variables_.emplace_back(Text(name), std::move(value));
}

const Text* ApacheVariables::Find(std::string_view name) const {
  for (const Variable& variable : variables_) {
    if (ToUpper(variable.first) == ToUpper(name)) return &variable.second;
  }
  return nullptr;
}

void ApacheVariables::Follow(const std::vector<Text>& words) {
  if (words.size() >= 3 && ToUpper(words[0]) == "DEFINE") Set(words[1], words[2]);
  if (words.size() >= 2 && ToUpper(words[0]) == "UNDEFINE") {
    std::erase_if(variables_, [&](const Variable& variable) { return ToUpper(variable.first) == ToUpper(words[1]); });
  }
}

Text ApacheVariables::Expanded(std::string_view line) const {
  Text expanded;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '{') {
      const size_t close = FindText(line, "}", i + 2);
      const Text* value = close == Text::npos ? nullptr : Find(line.substr(i + 2, close - i - 2));
      if (value) {
        expanded += *value;
        i = close + 1;
        continue;
      }
    }
    AppendCharacterAt(expanded, line, i);
  }
  return expanded;
}

std::vector<Text> VariablesUsed(std::string_view text) {
  std::vector<Text> names;
  for (size_t open = FindText(text, "${"); open != Text::npos; open = FindText(text, "${", open + 2)) {
    const size_t close = FindText(text, "}", open + 2);
    if (close == Text::npos) break;
    names.emplace_back(text.substr(open + 2, close - open - 2));
  }
  return names;
}
