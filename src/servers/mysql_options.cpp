#include "servers/mysql_options.h"

#include <algorithm>

#include "servers/config_lines.h"

namespace {

constexpr std::string_view kLoosePrefix = "loose-";

// Options whose values are paths: there an escape sequence that mysqld
// interprets is a backslash meant as a separator.
constexpr std::string_view kPathOptions[] = {
    "basedir",          "datadir",
    "tmpdir",           "plugin-dir",
    "log-error",        "pid-file",
    "general-log-file", "slow-query-log-file",
    "log-bin",          "log-bin-index",
    "relay-log",        "relay-log-index",
    "innodb-data-home-dir", "innodb-log-group-home-dir",
    "innodb-undo-directory", "innodb-tmpdir",
    "secure-file-priv", "character-sets-dir",
    "lc-messages-dir",  "init-file",
    "socket",           "ssl-ca",
    "ssl-capath",       "ssl-cert",
    "ssl-key",          "ssl-crl",
    "ssl-crlpath",
};

// The words of a command line as the startup code of a Windows program
// splits them: blanks separate words outside double quotes, the quotes
// themselves are dropped, 2n backslashes before a quote stand for n
// backslashes (and the quote counts), 2n+1 for n and a literal quote.
std::vector<Text> CommandLineWords(std::string_view line) {
  std::vector<Text> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    Text word;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t run = 0;
        while (i + run < line.size() && line[i + run] == '\\') ++run;
        i += run;
        if (i < line.size() && line[i] == '"') {
          word.append(run / 2, '\\');
          if (run % 2 == 1) {
            word += '"';
            ++i;
          }
        } else {
          word.append(run, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        AppendCharacterAt(word, line, i);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

// What the registered command line says about option files.
struct DefaultsArguments {
  std::optional<Text> file;
  std::optional<Text> extraFile;
  bool none = false;  // --no-defaults
};

// The value of "--name=value" or of "--name" "value" at words[i]; moves i
// past a separate value.
std::optional<Text> OptionValue(const std::vector<Text>& words, size_t& i, std::string_view name) {
  const Text& word = words[i];
  if (StartsWith(word, name) && word.size() > name.size() && word[name.size()] == '=') {
    return word.substr(name.size() + 1);
  }
  if (word == name && i + 1 < words.size()) return words[++i];
  return std::nullopt;
}

DefaultsArguments DefaultsArgumentsOf(const Text& commandLine) {
  DefaultsArguments result;
  const std::vector<Text> words = CommandLineWords(commandLine);
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--no-defaults") {
      result.none = true;
    } else if (std::optional<Text> file = OptionValue(words, i, "--defaults-file")) {
      if (!result.file) result.file = std::move(file);
    } else if (std::optional<Text> extra = OptionValue(words, i, "--defaults-extra-file")) {
      if (!result.extraFile) result.extraFile = std::move(extra);
    }
  }
  return result;
}

// An option name in one spelling: ASCII letters lower-cased, '_' as '-'.
Text NormalisedOptionName(std::string_view name) { return ReplaceText(ToLower(name), "_", "-"); }

bool IsPathOption(std::string_view name) {
  return std::find(std::begin(kPathOptions), std::end(kPathOptions), name) != std::end(kPathOptions);
}

struct OptionValueText {
  Text value;
  bool controlEscape = false;  // \b \t \n \r or \s was interpreted
};

// A value as mysqld takes it: matching quotes around it removed, the
// escape sequences \b \t \n \r \s \\ interpreted, a backslash before
// anything else kept.
OptionValueText InterpretedValue(std::string_view raw) {
  if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) {
    raw = raw.substr(1, raw.size() - 2);
  }
  OptionValueText result;
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      char replacement = 0;
      switch (next) {
        case 'b': replacement = '\b'; break;
        case 't': replacement = '\t'; break;
        case 'n': replacement = '\n'; break;
        case 'r': replacement = '\r'; break;
        case 's': replacement = ' '; break;
        case '\\': replacement = '\\'; break;
        default: break;
      }
      if (replacement != 0) {
        result.value += replacement;
        result.controlEscape = result.controlEscape || next != '\\';
        i += 2;
        continue;
      }
    }
    AppendCharacterAt(result.value, raw, i);
  }
  return result;
}

// The option's value as a port: 3306 for 0, 0 for anything but a number up
// to 65535.
uint16_t PortOf(std::string_view value) {
  const std::optional<uint16_t> port = PortNumber(value);
  if (!port) return 0;
  return *port == 0 ? 3306 : *port;
}

static_assert(RulesFollowTheKinds(kMySqlProblemRules, static_cast<size_t>(MySqlProblemKind::NotText) + 1),
              "kMySqlProblemRules holds each kind once, in the order of the kinds");

class MySqlOptionReader {
 public:
  MySqlOptionReader(const ConfigAccess& access, MySqlOptions& options, const std::vector<Text>& extraGroups)
      : access_(access), options_(options), extraGroups_(extraGroups), reading_(access, options.filesRead, options.readingLimits) {}

  void ReadListedFile(const Text& path) {
    if (const std::optional<ConfigFileText> text = reading_.Read(path, SourceLine{path, 0, Text()})) {
      ReadFile(path, *text);
    }
  }

 private:
  // The state of one file: mysqld starts each file, included ones too,
  // outside any group.
  struct FileState {
    bool inGroup = false;
    bool serverGroup = false;
    Text group;
  };

  // Lists the problem; false when mysqld reads no further in the file
  // being read: an error in an included file. In a file of the list the
  // reading goes on past an error that stops mysqld, for the options.
  bool Problem(MySqlProblemKind kind, std::string_view detail, const SourceLine& where) {
    const bool abandons = ReactionOf(kind) == MySqlReaction::AbandonsFile;
    const bool listedFile = reading_.Depth() == 0;
    if (reading_.ListProblem(kind, detail, where)) {
      options_.problems.push_back(MySqlOptionProblem{kind, Text(detail), where, abandons && listedFile});
    }
    return !abandons || listedFile;
  }

  bool IsServerGroup(std::string_view group) const {
    const Text upper = ToUpper(group);
    for (std::string_view name : kMySqlServerGroups) {
      if (upper == ToUpper(name)) return true;
    }
    for (const Text& name : extraGroups_) {
      if (upper == ToUpper(name)) return true;
    }
    return false;
  }

  void ReadFile(const Text& path, const ConfigFileText& text) {
    const ConfigReading::Level level = reading_.EnterFile(path);
    if (const std::optional<int> nulLine = LineOfFirstNul(text.bytes)) {
      Problem(MySqlProblemKind::NotText, path, SourceLine{path, *nulLine, Text()});
      return;
    }
    ConfigLines lines(text.bytes);
    std::optional<ConfigLine> line = lines.Next();
    if (lines.StartsWithByteOrderMark()) {
      const SourceLine where{path, 1, line ? Text(line->text) : Text()};
      if (!Problem(MySqlProblemKind::ByteOrderMark, Text(), where)) return;
    }
    FileState state;
    for (; line; line = lines.Next()) {
      const SourceLine where{path, line->number, Text(line->text)};
      if (!reading_.CountLine(where) || !ProcessLine(*line, where, state)) return;
    }
  }

  // False when mysqld reads no further in the file.
  bool ProcessLine(const ConfigLine& line, const SourceLine& where, FileState& state) {
    const std::string_view text = TrimmedStart(line.text);
    if (text.empty() || text[0] == '#' || text[0] == ';') return true;
    if (text[0] == '!') return IncludeDirective(text, line.ended, where);
    if (text[0] == '[') {
      const size_t close = FindText(text, "]", 1);
      if (close == Text::npos) return Problem(MySqlProblemKind::WrongGroupDefinition, TrimmedEnd(text), where);
      state.inGroup = true;
      state.group = Text(Trimmed(text.substr(1, close - 1)));
      state.serverGroup = IsServerGroup(state.group);
      return true;
    }
    const std::string_view body = WithoutEndComment(text);
    const size_t equals = body.find('=');  // '=' is never a trail byte
    const std::string_view written = TrimmedEnd(body.substr(0, equals));
    if (!state.inGroup) return Problem(MySqlProblemKind::OptionWithoutGroup, written, where);
    if (!state.serverGroup) return true;
    MySqlOption option;
    option.name = NormalisedOptionName(written);
    if (StartsWith(option.name, kLoosePrefix)) {
      option.name.erase(0, kLoosePrefix.size());
      option.loose = true;
    }
    option.hasValue = equals != std::string_view::npos;
    if (option.hasValue) {
      const std::string_view raw = Trimmed(body.substr(equals + 1));
      OptionValueText value = InterpretedValue(raw);
      if (value.controlEscape && IsPathOption(option.name)) Problem(MySqlProblemKind::EscapeInPath, raw, where);
      option.value = std::move(value.value);
    }
    option.group = state.group;
    option.where = where;
    options_.serverOptions.push_back(std::move(option));
    return true;
  }

  // "!include file" and "!includedir folder": the keyword followed by a
  // blank, where mysqld counts the line end as one; any other '!' line is
  // passed over, as mysqld does. In a file included kMaxMySqlIncludeDepth
  // deep mysqld follows no '!' line. False when mysqld reads no further in
  // the file.
  bool IncludeDirective(std::string_view line, bool lineEnded, const SourceLine& where) {
    if (reading_.Depth() >= kMaxMySqlIncludeDepth) return Problem(MySqlProblemKind::IncludeTooDeep, TrimmedEnd(line), where);
    const std::string_view directive = TrimmedStart(line.substr(1));
    const auto argumentAfter = [&](std::string_view keyword) -> std::optional<std::string_view> {
      if (!StartsWith(directive, keyword)) return std::nullopt;
      const bool blankFollows = directive.size() > keyword.size() ? IsWhiteSpace(directive[keyword.size()]) : lineEnded;
      if (!blankFollows) return std::nullopt;
      return Trimmed(directive.substr(keyword.size()));
    };
    const std::optional<std::string_view> folder = argumentAfter("includedir");
    const std::optional<std::string_view> file = folder ? std::nullopt : argumentAfter("include");
    if (!folder && !file) return true;
    if ((folder ? *folder : *file).empty()) {
      return Problem(MySqlProblemKind::IncludeWithoutArgument, folder ? "!includedir" : "!include", where);
    }
    if (folder) return IncludeFolder(Text(*folder), where);
    IncludeFile(Text(*file), where, true);
    return true;
  }

  // On Windows mysqld reads the folder's files whose extension is exactly
  // ".ini" or ".cnf"; one it cannot read it passes over.
  bool IncludeFolder(const Text& folder, const SourceLine& where) {
    if (!access_.isDirectory(folder)) return Problem(MySqlProblemKind::IncludeDirNotFound, folder, where);
    for (const Text& name : access_.list(folder, "*")) {
      if (reading_.Stopped()) break;
      if (EndsWith(name, ".ini") || EndsWith(name, ".cnf")) IncludeFile(ResolveWindowsPath(folder, name), where, false);
    }
    return true;
  }

  void IncludeFile(const Text& path, const SourceLine& where, bool reportMissing) {
    const std::optional<ConfigFileText> text = reading_.Read(path, where);
    if (text) {
      ReadFile(path, *text);
    } else if (reportMissing && !reading_.Stopped()) {
      Problem(MySqlProblemKind::IncludeNotFound, path, where);
    }
  }

  const ConfigAccess& access_;
  MySqlOptions& options_;
  const std::vector<Text>& extraGroups_;
  ConfigReading reading_;
};

}  // namespace

std::string_view WithoutEndComment(std::string_view line, bool charWise) {
  char quote = 0;
  bool escaped = false;
  for (size_t i = 0; i < line.size();) {
    const size_t width = charWise ? CharWidth(line, i) : 1;
    const char c = line[i];
    if (width == 2) {
      escaped = false;
      i += 2;
      continue;
    }
    if ((c == '"' || c == '\'') && !escaped) {
      if (quote == 0) {
        quote = c;
      } else if (quote == c) {
        quote = 0;
      }
    }
    if (quote == 0 && c == '#') return line.substr(0, i);
    escaped = quote != 0 && c == '\\' && !escaped;
    ++i;
  }
  return line;
}

MySqlReaction ReactionOf(MySqlProblemKind kind) { return kMySqlProblemRules[static_cast<size_t>(kind)].reaction; }

std::vector<Text> MySqlOptionFiles(const Text& registeredCommandLine, const Text& mySqlDir, const Text& windowsDir) {
  const DefaultsArguments arguments = DefaultsArgumentsOf(registeredCommandLine);
  std::vector<Text> files;
  if (arguments.none) return files;
  const auto add = [&](const Text& file) {
    for (const Text& listed : files) {
      if (SameWindowsPath(listed, file)) return;
    }
    files.push_back(file);
  };
  if (arguments.file) {
    add(*arguments.file);
  } else {
    for (const Text& folder : {windowsDir, Text("C:\\"), mySqlDir}) {
      if (folder.empty()) continue;
      add(ResolveWindowsPath(folder, "my.ini"));
      add(ResolveWindowsPath(folder, "my.cnf"));
    }
  }
  if (arguments.extraFile) add(*arguments.extraFile);
  return files;
}

std::vector<Text> MySqlRequiredOptionFiles(const Text& registeredCommandLine) {
  const DefaultsArguments arguments = DefaultsArgumentsOf(registeredCommandLine);
  std::vector<Text> files;
  if (arguments.none) return files;
  if (arguments.file) files.push_back(*arguments.file);
  if (arguments.extraFile) files.push_back(*arguments.extraFile);
  return files;
}

std::optional<MySqlOption> MySqlOptions::Last(std::string_view name) const {
  const Text wanted = NormalisedOptionName(name);
  for (auto option = serverOptions.rbegin(); option != serverOptions.rend(); ++option) {
    if (option->name == wanted) return *option;
  }
  return std::nullopt;
}

MySqlOptions ParseMySqlOptions(const std::vector<Text>& files, const ConfigAccess& access,
                               const std::vector<Text>& extraGroups) {
  MySqlOptions options;
  MySqlOptionReader reader(access, options, extraGroups);
  for (const Text& file : files) reader.ReadListedFile(file);
  return options;
}

MySqlPlaces PlacesOf(const MySqlOptions& options, const Text& mySqlDir, const Text& computerName) {
  MySqlPlaces places;
  places.basedir = mySqlDir;
  if (const std::optional<MySqlOption> basedir = options.Last("basedir")) {
    places.basedir = ResolveWindowsPath(mySqlDir, basedir->value);
    places.basedirWhere = basedir->where;
  }
  places.datadir = ResolveWindowsPath(places.basedir, "data");
  if (const std::optional<MySqlOption> datadir = options.Last("datadir")) {
    places.datadir = ResolveWindowsPath(places.basedir, datadir->value);
    places.datadirWhere = datadir->where;
  }
  if (const std::optional<MySqlOption> port = options.Last("port")) {
    places.port = PortOf(port->value);
    places.portWhere = port->where;
  }
  places.errorLog = ResolveWindowsPath(places.datadir, ConcatText(computerName, ".err"));
  if (const std::optional<MySqlOption> errorLog = options.Last("log-error")) {
    places.errorLogWhere = errorLog->where;
    if (!errorLog->value.empty()) {
      places.errorLog = ResolveWindowsPath(places.datadir, errorLog->value);
      if (!HasExtension(places.errorLog)) places.errorLog += ".err";
    }
  }
  return places;
}
