#include "servers/mysql_options.h"

#include <algorithm>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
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

// Blank as mysqld takes it; no blank byte is the trail byte of a
// double-byte character.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimmedStart(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimmedEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trimmed(std::string_view s) { return TrimmedEnd(TrimmedStart(s)); }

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
        const size_t width = CharWidth(line, i);
        word.append(line.substr(i, width));
        i += width;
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
Text NormalisedOptionName(std::string_view name) {
  Text result(name);
  for (size_t i = 0; i < result.size(); i += CharWidth(result, i)) {
    char& c = result[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  return result;
}

bool IsPathOption(std::string_view name) {
  return std::find(std::begin(kPathOptions), std::end(kPathOptions), name) != std::end(kPathOptions);
}

// The line up to a '#' that stands outside quotes (a quote escaped by a
// backslash inside quotes does not end them).
std::string_view WithoutEndComment(std::string_view line) {
  char quote = 0;
  bool escaped = false;
  for (size_t i = 0; i < line.size(); i += CharWidth(line, i)) {
    const char c = line[i];
    if (CharWidth(line, i) == 2) {
      escaped = false;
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
  }
  return line;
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
    const size_t width = CharWidth(raw, i);
    result.value.append(raw.substr(i, width));
    i += width;
  }
  return result;
}

// Whether the last component of the path has an extension.
bool HasExtension(std::string_view path) {
  bool dot = false;
  for (size_t i = 0; i < path.size(); i += CharWidth(path, i)) {
    if (path[i] == '\\' || path[i] == '/') dot = false;
    if (path[i] == '.') dot = true;
  }
  return dot;
}

// The option's value as a port: 3306 for 0, 0 for anything but a number up
// to 65535.
uint16_t PortOf(std::string_view value) {
  if (value.empty() || value.size() > 5) return 0;
  uint32_t port = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port > 65535) return 0;
  return port == 0 ? 3306 : static_cast<uint16_t>(port);
}

class MySqlOptionReader {
 public:
  MySqlOptionReader(const ConfigAccess& access, MySqlOptions& options, const std::vector<Text>& extraGroups)
      : access_(access), options_(options), extraGroups_(extraGroups) {}

  void ReadListedFile(const Text& path) {
    if (stopped_) return;
    if (++fileReads_ > kMaxMySqlFileReads) {
      Stop(SourceLine{path, 0, Text()});
      return;
    }
    if (const std::optional<Text> content = access_.read(path)) ParseFile(path, *content, 0);
  }

 private:
  // The state of one file: mysqld starts each file, included ones too,
  // outside any group.
  struct FileState {
    bool inGroup = false;
    bool serverGroup = false;
    Text group;
  };

  void Problem(MySqlProblemKind kind, std::string_view detail, const SourceLine& where) {
    if (options_.problems.size() < kMaxMySqlProblems) {
      options_.problems.push_back(MySqlOptionProblem{kind, Text(detail), where});
    } else if (options_.problems.size() == kMaxMySqlProblems) {
      options_.problems.push_back(MySqlOptionProblem{MySqlProblemKind::LimitReached, "problems", where});
    }
  }

  void Stop(const SourceLine& where) {
    if (!stopped_) Problem(MySqlProblemKind::LimitReached, "files", where);
    stopped_ = true;
  }

  void RecordFileRead(const Text& path) {
    for (const Text& read : options_.filesRead) {
      if (SameWindowsPath(read, path)) return;
    }
    options_.filesRead.push_back(path);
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

  void ParseFile(const Text& path, std::string_view content, int depth) {
    RecordFileRead(path);
    const size_t nul = content.find('\0');
    if (nul != std::string_view::npos) {
      const int line = 1 + static_cast<int>(std::count(content.begin(), content.begin() + nul, '\n'));
      Problem(MySqlProblemKind::NotText, path, SourceLine{path, line, Text()});
      return;
    }
    const bool byteOrderMark = StartsWith(content, kUtf8Bom);
    if (byteOrderMark) content.remove_prefix(kUtf8Bom.size());
    openFiles_.push_back(path);
    FileState state;
    size_t pos = 0;
    int number = 0;
    while (pos < content.size() && !stopped_) {
      const size_t end = content.find('\n', pos);  // '\n' is never a trail byte
      std::string_view line = content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      pos = end == std::string_view::npos ? content.size() : end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const SourceLine where{path, ++number, Text(line)};
      if (number == 1 && byteOrderMark) Problem(MySqlProblemKind::ByteOrderMark, Text(), where);
      ProcessLine(line, where, state, depth);
    }
    openFiles_.pop_back();
  }

  void ProcessLine(std::string_view line, const SourceLine& where, FileState& state, int depth) {
    const std::string_view text = TrimmedStart(line);
    if (text.empty() || text[0] == '#' || text[0] == ';') return;
    if (text[0] == '!') {
      IncludeDirective(TrimmedStart(text.substr(1)), where, depth);
      return;
    }
    if (text[0] == '[') {
      const size_t close = FindText(text, "]", 1);
      if (close == Text::npos) {
        Problem(MySqlProblemKind::WrongGroupDefinition, TrimmedEnd(text), where);
        return;
      }
      state.inGroup = true;
      state.group = Text(Trimmed(text.substr(1, close - 1)));
      state.serverGroup = IsServerGroup(state.group);
      return;
    }
    const std::string_view body = WithoutEndComment(text);
    const size_t equals = body.find('=');  // '=' is never a trail byte
    const std::string_view written = TrimmedEnd(body.substr(0, equals));
    if (!state.inGroup) {
      Problem(MySqlProblemKind::OptionWithoutGroup, written, where);
      return;
    }
    if (!state.serverGroup) return;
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
  }

  // "!include file" and "!includedir folder" (the keyword is followed by a
  // blank, as mysqld wants); any other '!' line is passed over, as mysqld
  // does.
  void IncludeDirective(std::string_view directive, const SourceLine& where, int depth) {
    constexpr std::string_view kIncludeDir = "includedir";
    constexpr std::string_view kInclude = "include";
    const auto argumentAfter = [&](std::string_view keyword) -> std::optional<Text> {
      if (!StartsWith(directive, keyword) || directive.size() <= keyword.size() || !IsBlank(directive[keyword.size()])) {
        return std::nullopt;
      }
      return Text(Trimmed(directive.substr(keyword.size())));
    };
    const std::optional<Text> folder = argumentAfter(kIncludeDir);
    const std::optional<Text> file = folder ? std::nullopt : argumentAfter(kInclude);
    if ((!folder || folder->empty()) && (!file || file->empty())) return;
    if (depth >= kMaxMySqlIncludeDepth) {
      Problem(MySqlProblemKind::IncludeTooDeep, folder ? *folder : *file, where);
      return;
    }
    if (folder) {
      IncludeFolder(*folder, where, depth);
    } else {
      IncludeFile(*file, where, depth, true);
    }
  }

  // On Windows mysqld reads the folder's files whose extension is exactly
  // ".ini" or ".cnf"; one it cannot read it passes over.
  void IncludeFolder(const Text& folder, const SourceLine& where, int depth) {
    if (!access_.isDirectory(folder)) {
      Problem(MySqlProblemKind::IncludeDirNotFound, folder, where);
      return;
    }
    for (const Text& name : access_.list(folder, "*")) {
      if (stopped_) return;
      const std::string_view extension = std::string_view(name).substr(name.size() >= 4 ? name.size() - 4 : 0);
      if (extension != ".ini" && extension != ".cnf") continue;
      IncludeFile(ResolveWindowsPath(folder, name), where, depth, false);
    }
  }

  void IncludeFile(const Text& path, const SourceLine& where, int depth, bool reportMissing) {
    for (const Text& open : openFiles_) {
      if (SameWindowsPath(open, path)) {
        Problem(MySqlProblemKind::IncludeLoop, path, where);
        return;
      }
    }
    if (++fileReads_ > kMaxMySqlFileReads) {
      Stop(where);
      return;
    }
    const std::optional<Text> content = access_.read(path);
    if (!content) {
      if (reportMissing) Problem(MySqlProblemKind::IncludeNotFound, path, where);
      return;
    }
    ParseFile(path, *content, depth + 1);
  }

  const ConfigAccess& access_;
  MySqlOptions& options_;
  const std::vector<Text>& extraGroups_;
  std::vector<Text> openFiles_;  // the file being read and those that include it
  int fileReads_ = 0;
  bool stopped_ = false;
};

}  // namespace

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
