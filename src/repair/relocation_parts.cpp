#include "repair/relocation_parts.h"

#include <algorithm>

namespace {

// What no name of a Windows path holds (and ':' past the drive).
bool IsForbiddenInName(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::string_view("\"*?<>|:").find(c) != std::string_view::npos;
}

bool NameIsWritable(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
    if (CharWidth(name, i) == 1 && IsForbiddenInName(name[i])) return false;
  }
  return true;
}

}  // namespace

RootsOrRefusal ParseRoots(std::string_view content, std::string_view oldRoot, std::string_view newRoot,
                          std::string_view forbidden) {
  if (HoldsNul(content)) return {std::nullopt, Refusal(EditRefusalKind::NotText)};
  const std::optional<DrivePath> from = ParseDrivePath(oldRoot);
  if (!from) return {std::nullopt, Refusal(EditRefusalKind::RootNotADrivePath, Text(oldRoot))};
  const std::optional<DrivePath> to = ParseDrivePath(newRoot);
  if (!to) return {std::nullopt, Refusal(EditRefusalKind::RootNotADrivePath, Text(newRoot))};
  if (from->names.empty()) return {std::nullopt, Refusal(EditRefusalKind::OldRootIsDriveRoot, Text(oldRoot))};
  for (const Text& name : to->names) {
    if (!NameIsWritable(name) || (!forbidden.empty() && FindText(name, forbidden) != Text::npos)) {
      return {std::nullopt, Refusal(EditRefusalKind::NewRootNotWritable, Text(newRoot))};
    }
  }
  return {Roots{*from, *to}, FileEdit()};
}

bool HoldsBlank(const DrivePath& root) {
  return std::any_of(root.names.begin(), root.names.end(),
                     [](const Text& name) { return name.find_first_of(kWhiteSpace) != Text::npos; });
}

std::vector<RootRewrite> RewritesIn(std::string_view text, size_t begin, size_t end, const Roots& roots, bool escapes,
                                    std::string_view escapedBy) {
  const std::string_view content = text.substr(begin, end - begin);
  std::vector<RootRewrite> rewrites;
  for (const RootPlace& place : RootPlaces(content, roots.from)) {
    RootRewrite rewrite = RewriteAt(content, place, roots.to, escapes, escapedBy);
    rewrite.begin += begin;
    rewrite.end += begin;
    rewrites.push_back(std::move(rewrite));
  }
  return rewrites;
}

std::vector<Splice> SplicesOf(const std::vector<ValueRewrite>& values, bool quote) {
  std::vector<Splice> splices;
  for (const ValueRewrite& value : values) {
    const bool addQuotes = quote && !value.quoted;
    if (addQuotes) splices.push_back(Splice{value.begin, value.begin, "\"", true, false});
    for (const RootRewrite& rewrite : value.rewrites) {
      splices.push_back(Splice{rewrite.begin, rewrite.end, rewrite.with, false, rewrite.backslashesDoubled});
    }
    if (addQuotes) splices.push_back(Splice{value.end, value.end, "\"", true, false});
  }
  return splices;
}

bool AnyUnquoted(const std::vector<ValueRewrite>& values) {
  return std::any_of(values.begin(), values.end(), [](const ValueRewrite& value) { return !value.quoted; });
}
