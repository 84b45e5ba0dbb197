// The arguments of a console program's command: positionals and options,
// split by the command's table of options. Shared by the console programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "support/output.h"
#include "support/text.h"

// The exit codes of the console programs.
enum CliExitCode : int {
  kCliSucceeded = 0,
  kCliFailed = 1,    // the operation failed, or a problem was found
  kCliBadUsage = 2,  // unknown command or option, missing or malformed argument
};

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

// The line that says how the program is called: "用法: vemtra-svc 命令
// [参数]   (vemtra-svc help 列出全部命令)", with `arguments` after the
// command.
Text GeneralUsage(const char* program, const char* arguments);

// Picks the command out of a console program's arguments. "--version", a
// missing and an unknown command are answered here (their exit code in
// `exitCode`, nothing returned); otherwise the index of the command in
// `commandNames`.
std::optional<size_t> SelectCommand(const char* program, const char* arguments, const std::vector<Text>& args,
                                    const std::vector<std::string_view>& commandNames, OutputSink& out,
                                    OutputSink& err, int& exitCode);

// A decimal 32-bit integer, with an optional leading minus; nothing for
// anything else.
std::optional<int32_t> ParseInt(const Text& text);
