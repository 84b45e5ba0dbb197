#include "support/files.h"

namespace {

bool SameCharacter(std::string_view a, size_t i, std::string_view b, size_t j) {
  const size_t width = CharWidth(a, i);
  if (width != CharWidth(b, j)) return false;
  return ToUpper(a.substr(i, width)) == ToUpper(b.substr(j, width));
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  // Greedy matching with one point to go back to: the last '*' and where
  // the name stood when it was met.
  size_t n = 0;
  size_t p = 0;
  size_t starAt = std::string_view::npos;
  size_t nameAtStar = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      nameAtStar = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameCharacter(name, n, pattern, p))) {
      n += CharWidth(name, n);
      p += pattern[p] == '?' ? 1 : CharWidth(pattern, p);
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      nameAtStar += CharWidth(name, nameAtStar);
      n = nameAtStar;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
