#include "cli/console_program.h"

#include <algorithm>
#include <string>

#include "vemtra_version.h"

namespace {

// No line of the help is wider than this unless a single argument is.
constexpr size_t kHelpWidth = 78;
// A call longer than this has its summary on the line below.
constexpr size_t kLongestCallBesideItsSummary = 42;

Text GeneralUsage(const ConsoleProgram& program) {
  return Text("用法: ") + program.name + " 命令 " + program.argumentsWord + "   (" + program.name +
         " help 列出全部命令)";
}

void PrintUsageLine(const ConsoleProgram& program, OutputSink& to, const Command& command) {
  Text line = Text("用法: ") + program.name + " " + Text(command.name);
  if (command.name != "help" && program.commonOptionsUsage && *program.commonOptionsUsage) {
    line += Text(" ") + program.commonOptionsUsage;
  }
  if (*command.arguments) line += Text(" ") + command.arguments;
  to.Line(line);
}

// The arguments of a usage line one by one: split at blanks outside
// brackets, so that "[--type N]" stays whole.
std::vector<std::string_view> UsageWords(std::string_view arguments) {
  std::vector<std::string_view> words;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i <= arguments.size(); ++i) {
    const char c = i < arguments.size() ? arguments[i] : ' ';
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c != ' ' || depth > 0) continue;
    if (i > start) words.push_back(arguments.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

// "  command arguments" broken between arguments into lines of at most
// kHelpWidth bytes; the lines after the first start under the first
// argument.
std::vector<Text> CallLines(std::string_view name, std::string_view arguments) {
  const size_t indent = 2 + name.size() + 1;
  std::vector<Text> lines = {"  " + Text(name)};
  for (std::string_view word : UsageWords(arguments)) {
    if (lines.back().size() > indent && lines.back().size() + 1 + word.size() > kHelpWidth) {
      lines.push_back(Text(indent, ' ') + Text(word));
    } else {
      lines.back() += ' ';
      lines.back() += word;
    }
  }
  return lines;
}

}  // namespace

int Fail(Io& io, const Text& message) {
  io.err.Line(Text(io.program) + ": " + message);
  return kCliFailed;
}

int BadUsage(Io& io, const Text& message) {
  io.err.Line(Text(io.program) + ": " + message);
  return kCliBadUsage;
}

bool AnsweredYes(Io& io, const Text& question) {
  io.out.Write(question + "(y/N) ");
  io.out.Flush();
  std::optional<Text> answer = io.in.ReadLine();
  if (answer && !io.in.Echoes()) io.out.Line();
  if (!answer) return false;
  const Text upper = ToUpper(*answer);
  return upper == "Y" || upper == "YES" || *answer == "是";
}

Text WithErrorCode(const Text& message, uint32_t code) {
  return message + "（错误 " + std::to_string(code) + "）";
}

int PrintHelp(const ConsoleProgram& program, Io& io) {
  std::vector<std::pair<std::vector<Text>, const char*>> entries;
  for (const Command& command : program.commands) {
    entries.emplace_back(CallLines(command.name, command.arguments), command.summary);
  }
  entries.push_back({{"  --version"}, "程序版本"});
  const size_t commandEntries = entries.size();
  for (const HelpEntry& entry : program.commonOptionsHelp) entries.push_back({{Text("  ") + entry.call}, entry.summary});
  const size_t commonOptionEntries = entries.size();
  for (const HelpEntry& entry : program.commandOptionsHelp) entries.push_back({{Text("  ") + entry.call}, entry.summary});
  // The summaries' column: two blanks after the longest call that keeps its
  // summary beside it.
  size_t column = 0;
  for (const auto& [lines, summary] : entries) {
    if (lines.size() == 1 && lines[0].size() <= kLongestCallBesideItsSummary) column = std::max(column, lines[0].size() + 2);
  }
  auto print = [&](std::vector<Text> lines, const char* summary) {
    if (lines.size() == 1 && lines[0].size() + 2 <= column) {
      lines[0] += Text(column - lines[0].size(), ' ');
      lines[0] += summary;
    } else {
      lines.push_back(Text(column, ' ') + summary);
    }
    for (const Text& line : lines) io.out.Line(line);
  };
  io.out.Line(Text(program.name) + ": " + program.purpose);
  io.out.Line(GeneralUsage(program));
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i == commandEntries && program.commonOptionsHeading) io.out.Line(program.commonOptionsHeading);
    if (i == commonOptionEntries && program.commandOptionsHeading) io.out.Line(program.commandOptionsHeading);
    print(entries[i].first, entries[i].second);
  }
  io.out.Line(program.exitCodesLine);
  return kCliSucceeded;
}

int RunConsoleProgram(const ConsoleProgram& program, const std::vector<Text>& args, Io& io) {
  if (args.empty()) {
    io.err.Line(Text(program.name) + ": 缺少命令");
    io.err.Line(GeneralUsage(program));
    return kCliBadUsage;
  }
  if (args[0] == "--version") {
    if (args.size() > 1) return BadUsage(io, "多余的参数");
    io.out.Line(Text(program.name) + " " + VEMTRA_VERSION_TEXT);
    return kCliSucceeded;
  }
  auto command = std::find_if(program.commands.begin(), program.commands.end(),
                              [&](const Command& c) { return c.name == std::string_view(args[0]); });
  if (command == program.commands.end()) {
    io.err.Line(Text(program.name) + ": 未知命令: " + args[0]);
    io.err.Line(GeneralUsage(program));
    return kCliBadUsage;
  }
  std::vector<OptionSpec> options = command->name == "help" ? std::vector<OptionSpec>() : program.commonOptions;
  options.insert(options.end(), command->options.begin(), command->options.end());
  Text error;
  std::optional<Invocation> invocation = ParseArguments(args, 1, options, command->positionals, error);
  const int code = invocation ? command->run(*invocation, io) : BadUsage(io, error);
  if (code == kCliBadUsage) PrintUsageLine(program, io.err, *command);
  return code;
}
