#include "cli/arguments.h"

#include <algorithm>
#include <limits>

bool Invocation::Has(std::string_view option) const {
  return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == option; });
}

std::optional<Text> Invocation::Value(std::string_view option) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->first == option) return it->second;
  }
  return std::nullopt;
}

std::optional<Invocation> ParseArguments(const std::vector<Text>& args, size_t first,
                                         const std::vector<OptionSpec>& options, size_t positionals, Text& error) {
  Invocation invocation;
  for (size_t i = first; i < args.size(); ++i) {
    const Text& arg = args[i];
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      invocation.positionals.push_back(arg);
      continue;
    }
    auto option = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == arg; });
    if (option == options.end()) {
      error = "未知选项: " + arg;
      return std::nullopt;
    }
    if (!option->takesValue) {
      invocation.options.emplace_back(option->name, Text());
    } else if (i + 1 < args.size()) {
      invocation.options.emplace_back(option->name, args[++i]);
    } else {
      error = arg + " 缺少值";
      return std::nullopt;
    }
  }
  if (invocation.positionals.size() != positionals) {
    error = invocation.positionals.size() < positionals ? "缺少参数" : "多余的参数";
    return std::nullopt;
  }
  return invocation;
}

