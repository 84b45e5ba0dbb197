// The frame both console programs stand on: the table of commands, picking
// the command and splitting its arguments, the usage line and the help,
// the failure messages and the exit codes. A program gives its name, its
// commands and what every command takes besides its own options.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/arguments.h"
#include "support/input.h"
#include "support/output.h"
#include "support/text.h"

// The exit codes of the console programs.
enum CliExitCode : int {
  kCliSucceeded = 0,
  kCliFailed = 1,    // the operation failed, or a problem was found
  kCliBadUsage = 2,  // unknown command or option, missing or malformed argument
};

// Where a command writes and reads, and the program it belongs to.
struct Io {
  const char* program;  // "vemtra-ctl"
  OutputSink& out;
  OutputSink& err;
  LineInput& in;
};

// "<program>: <message>" on the error stream; kCliFailed.
int Fail(Io& io, const Text& message);
// The same for a usage error; kCliBadUsage.
int BadUsage(Io& io, const Text& message);
// The message with an error code, as every message of both programs
// writes it: "<message>（错误 <code>）".
Text WithErrorCode(const Text& message, uint32_t code);

// Asks the question with "(y/N) " and reads the answer: true for y, yes or
// 是 (letters in any case), false for anything else or the input's end.
bool AnsweredYes(Io& io, const Text& question);

struct Command {
  std::string_view name;
  size_t positionals;
  std::vector<OptionSpec> options;  // besides the program's common options
  const char* arguments;            // the usage after the command and the common options
  const char* summary;              // the help's line
  int (*run)(const Invocation& invocation, Io& io);
};

// A line of the help that is no command: an option and what it does.
struct HelpEntry {
  const char* call;
  const char* summary;
};

struct ConsoleProgram {
  const char* name;
  const char* purpose;            // the help's first line, after the name
  const char* argumentsWord;      // in the general usage line: "[选项]"
  std::vector<Command> commands;  // "help" among them
  // Options every command but help takes, their usage and their help.
  std::vector<OptionSpec> commonOptions;
  const char* commonOptionsUsage;
  const char* commonOptionsHeading;
  std::vector<HelpEntry> commonOptionsHelp;
  const char* exitCodesLine;      // the help's last line
  // Options that only some commands take, under a heading of their own
  // after the common options (none unless given).
  const char* commandOptionsHeading = nullptr;
  std::vector<HelpEntry> commandOptionsHelp = {};
};

// Picks the command, splits its arguments and runs it; answers --version,
// a missing or unknown command and bad usage itself (with the usage line).
int RunConsoleProgram(const ConsoleProgram& program, const std::vector<Text>& args, Io& io);

// The help: what the program is for, how it is called, each command with
// its summary (at one column, a call too long for one line broken between
// arguments with its summary below), the common options, the options of
// some commands and the exit codes.
int PrintHelp(const ConsoleProgram& program, Io& io);
