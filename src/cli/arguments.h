// The arguments of a console program's command: positionals and options,
// split by the command's table of options.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "support/text.h"

struct OptionSpec {
  std::string_view name;  // "--root"
  bool takesValue;
};

struct Invocation {
  std::vector<Text> positionals;
  std::vector<std::pair<std::string_view, Text>> options;  // in the order given

  bool Has(std::string_view option) const;
  // The value of the last occurrence of the option.
  std::optional<Text> Value(std::string_view option) const;
};

// Splits args[first..]: a word that begins with "--" is an option of
// `options` (with its value in the next word when it takes one), any other
// word a positional. Exactly `positionals` positionals are wanted. Nothing
// and a reason in `error` on a usage error.
std::optional<Invocation> ParseArguments(const std::vector<Text>& args, size_t first,
                                         const std::vector<OptionSpec>& options, size_t positionals, Text& error);

