// libFuzzer target for the text routines: every result is checked against a
// plain model written for clarity, not speed, straight from the rules:
//  - a character is one byte below 0x80, or a byte of 0x80 or above together
//    with the byte after it (a last lone lead byte is one character);
//  - searches try a match only where a character begins, counting
//    characters from where the scan starts;
//  - positions are 0-based bytes; out-of-range positions give nothing;
//  - paths: normalising is idempotent and keeps what names the same place.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/text.h"

namespace {

constexpr size_t kNone = std::string::npos;

bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The byte offsets where characters begin when `s` is read from `from` on.
std::vector<size_t> CharacterStarts(const std::string& s, size_t from) {
  std::vector<size_t> starts;
  size_t i = from;
  while (i < s.size()) {
    starts.push_back(i);
    i += (IsLead(s[i]) && i + 1 < s.size()) ? 2 : 1;
  }
  return starts;
}

std::string ModelUpper(const std::string& s) {
  std::string result = s;
  for (size_t i : CharacterStarts(s, 0)) {
    if (result[i] >= 'a' && result[i] <= 'z') result[i] = static_cast<char>(result[i] - 'a' + 'A');
  }
  return result;
}

size_t ModelFind(const std::string& text, const std::string& needle, size_t from, bool ignoreCase) {
  if (from >= text.size()) return kNone;
  if (needle.empty()) return from;
  // Folding case before the scan is the same as folding per comparison: a
  // fold never turns a byte below 0x80 into one above, so both sides keep
  // their characters' shape.
  std::string rest = text.substr(from);
  std::string wanted = needle;
  if (ignoreCase) {
    rest = ModelUpper(rest);
    wanted = ModelUpper(wanted);
  }
  for (size_t i : CharacterStarts(rest, 0)) {
    if (i + wanted.size() > rest.size()) break;
    if (rest.compare(i, wanted.size(), wanted) == 0) return from + i;
  }
  return kNone;
}

std::string ModelReplace(const std::string& text, const std::string& find, const std::string& replacement) {
  if (text.empty() || find.empty()) return text;
  std::string result;
  std::string rest = text;
  while (!rest.empty()) {
    if (rest.compare(0, find.size(), find) == 0) {
      result += replacement;
      rest.erase(0, find.size());
    } else {
      size_t width = (IsLead(rest[0]) && rest.size() > 1) ? 2 : 1;
      result += rest.substr(0, width);
      rest.erase(0, width);
    }
  }
  return result;
}

std::string ModelBetween(const std::string& text, const std::string& startMarker, const std::string& endMarker,
                         bool ignoreCase) {
  size_t p = ModelFind(text, startMarker, 0, ignoreCase);
  if (p == kNone) return std::string();
  p += startMarker.size();
  size_t q = ModelFind(text, endMarker, p, ignoreCase);
  if (q == kNone || q <= p) return std::string();
  return text.substr(p, q - p);
}

int ModelCompare(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

struct Inputs {
  std::string text, needle, replacement;
  size_t from;
  bool ignoreCase;
};

[[noreturn]] void Fail(const char* what, const Inputs& in, const std::string& got, const std::string& expected) {
  std::fprintf(stderr,
               "%s differs from the model\n  text=\"%s\"\n  needle=\"%s\" replacement=\"%s\"\n"
               "  from=%zu ignoreCase=%d\n  got=\"%s\"\n  expected=\"%s\"\n",
               what, Printable(in.text).c_str(), Printable(in.needle).c_str(), Printable(in.replacement).c_str(),
               in.from, in.ignoreCase, Printable(got).c_str(), Printable(expected).c_str());
  std::abort();
}

void Check(const char* what, const Inputs& in, const std::string& got, const std::string& expected) {
  if (got != expected) Fail(what, in, got, expected);
}

void Check(const char* what, const Inputs& in, int64_t got, int64_t expected) {
  if (got != expected) Fail(what, in, std::to_string(got), std::to_string(expected));
}

void Check(const char* what, const Inputs& in, bool holds) {
  if (!holds) Fail(what, in, "false", "true");
}

// A position: mostly small, sometimes an extreme of the range.
size_t ConsumePosition(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return kNone;
    case 1: return kNone - 1;
    case 2: return data.ConsumeIntegral<size_t>();
    default: return data.ConsumeIntegralInRange<size_t>(0, 40);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Inputs in;
  in.from = ConsumePosition(data);
  in.ignoreCase = data.ConsumeBool();
  in.needle = data.ConsumeRandomLengthString(24);
  in.replacement = data.ConsumeRandomLengthString(24);
  in.text = data.ConsumeRemainingBytesAsString();

  Check("FindText", in, static_cast<int64_t>(FindText(in.text, in.needle, in.from, in.ignoreCase)),
        static_cast<int64_t>(ModelFind(in.text, in.needle, in.from, in.ignoreCase)));
  Check("FindText from the start", in, static_cast<int64_t>(FindText(in.text, in.replacement)),
        static_cast<int64_t>(ModelFind(in.text, in.replacement, 0, false)));
  Check("ReplaceText", in, ReplaceText(in.text, in.needle, in.replacement),
        ModelReplace(in.text, in.needle, in.replacement));
  Check("ReplaceText by itself", in, ReplaceText(in.text, in.needle, in.needle), in.text);
  Check("ToUpper", in, ToUpper(in.text), ModelUpper(in.text));
  Check("TextBetween", in, TextBetween(in.text, in.needle, in.replacement, in.ignoreCase),
        ModelBetween(in.text, in.needle, in.replacement, in.ignoreCase));
  Check("ConcatText", in, ConcatText(in.needle, in.text, in.replacement), in.needle + in.text + in.replacement);
  Check("CompareText", in, CompareText(in.text, in.needle), ModelCompare(in.text, in.needle));
  const std::string normalised = NormalisedPath(in.text);
  Check("NormalisedPath twice", in, NormalisedPath(normalised), normalised);
  Check("SameWindowsPath with its normal form", in, SameWindowsPath(in.text, normalised));
  Check("SameWindowsPath in another letter case", in, SameWindowsPath(in.text, ModelUpper(in.text)));
  Check("IsPathInside itself", in, in.text.empty() || IsPathInside(in.text, in.text));
  return 0;
}
