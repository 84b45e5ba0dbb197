#include "servers/apache_config.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Reading more than this in all files together ends the reading.
constexpr size_t kMaxApacheBytes = 64 * 1024 * 1024;

// Modules built into Apache on Windows: their identifiers and their source
// file names, both of which <IfModule> accepts.
constexpr std::string_view kBuiltInModules[] = {
    "core_module", "core.c",          "win32_module", "mod_win32.c", "mpm_winnt_module",
    "mpm_winnt.c", "http_module",     "http_core.c",  "so_module",   "mod_so.c",
};

// Blank as Apache's configuration reader takes it. No blank byte can be the
// trail byte of a double-byte character.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameLetters(std::string_view a, std::string_view b) { return ToUpper(a) == ToUpper(b); }

bool EndsWithChar(std::string_view s, char c) { return !s.empty() && s.back() == c; }

// The position of the last character, stepping over double-byte ones from
// the start; npos for an empty text.
size_t LastCharacterStart(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += CharWidth(s, i)) last = i;
  return last;
}

// A line as Apache reads it: physical lines ending in a backslash are
// joined with the next, without that backslash.
struct ConfigLine {
  int number = 0;  // of the first physical line
  Text text;             // at most kMaxApacheLineBytes
  bool tooLong = false;  // the joined line was longer: `text` holds its beginning
};

// Where the backslash that continues the line stands (blanks may follow
// it), npos when the line does not continue.
size_t ContinuationAt(std::string_view physical) {
  const std::string_view content = Trimmed(physical);
  const size_t last = LastCharacterStart(content);
  if (last == std::string_view::npos || content[last] != '\\') return std::string_view::npos;
  return static_cast<size_t>(content.data() - physical.data()) + last;
}

std::vector<ConfigLine> LogicalLines(std::string_view content) {
  std::vector<ConfigLine> lines;
  if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
  size_t pos = 0;
  int number = 0;
  bool continuing = false;
  while (pos < content.size()) {
    const size_t end = content.find('\n', pos);  // '\n' is never a trail byte
    std::string_view physical = content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? content.size() : end + 1;
    ++number;
    if (EndsWithChar(physical, '\r')) physical.remove_suffix(1);
    if (!continuing) lines.push_back(ConfigLine{number, Text(), false});
    ConfigLine& line = lines.back();
    const size_t continuation = ContinuationAt(physical);
    const std::string_view own = physical.substr(0, continuation);
    const size_t room = kMaxApacheLineBytes - line.text.size();
    if (own.size() > room) line.tooLong = true;
    line.text.append(own.substr(0, room));
    continuing = continuation != std::string_view::npos;
  }
  return lines;
}

// The arguments of a line split as Apache splits them: on blanks, a word in
// double or single quotes taken whole without its quotes (a backslash
// before the quote character or before a backslash stands for that
// character), a double backslash outside quotes as one.
std::vector<Text> ConfigWords(std::string_view line) {
  std::vector<Text> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    Text word;
    const char quote = line[i];
    if (quote == '"' || quote == '\'') {
      ++i;
      while (i < line.size() && line[i] != quote) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == quote || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else {
          const size_t width = CharWidth(line, i);
          word.append(line.substr(i, width));
          i += width;
        }
      }
      if (i < line.size()) ++i;  // the closing quote
    } else {
      while (i < line.size() && !IsBlank(line[i])) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
          word += '\\';
          i += 2;
        } else {
          const size_t width = CharWidth(line, i);
          word.append(line.substr(i, width));
          i += width;
        }
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool HasWildcard(std::string_view path) {
  return path.find('*') != std::string_view::npos || path.find('?') != std::string_view::npos;
}

// A path's components, split at '\' outside double-byte characters.
std::vector<std::string_view> PathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  size_t begin = 0;
  for (size_t i = 0; i < path.size(); i += CharWidth(path, i)) {
    if (path[i] == '\\') {
      components.push_back(path.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  components.push_back(path.substr(begin));
  return components;
}

// The source file name that <IfModule> also accepts for a loaded module:
// "mod_ssl.c" for "ssl_module"; empty for an identifier of another form.
Text SourceNameOf(std::string_view identifier) {
  constexpr std::string_view kSuffix = "_module";
  if (identifier.size() <= kSuffix.size() || identifier.substr(identifier.size() - kSuffix.size()) != kSuffix) {
    return Text();
  }
  return ConcatText("mod_", identifier.substr(0, identifier.size() - kSuffix.size()), ".c");
}

struct ListenAddress {
  Text address;
  uint16_t port = 0;
};

// "80", "0.0.0.0:8080", "[::]:80", "*:80"; nothing for a missing or
// invalid port or an IPv6 address without brackets.
std::optional<ListenAddress> ParseListenAddress(std::string_view argument) {
  ListenAddress result;
  std::string_view portText;
  if (!argument.empty() && argument[0] == '[') {
    const size_t close = FindText(argument, "]");
    if (close == Text::npos || close + 1 >= argument.size() || argument[close + 1] != ':') return std::nullopt;
    result.address = Text(argument.substr(0, close + 1));
    portText = argument.substr(close + 2);
  } else {
    const size_t colon = argument.rfind(':');  // ':' is never a trail byte
    if (colon != std::string_view::npos) {
      const std::string_view address = argument.substr(0, colon);
      if (address.empty() || address.find(':') != std::string_view::npos) return std::nullopt;
      if (address != "*") result.address = Text(address);
    }
    portText = colon == std::string_view::npos ? argument : argument.substr(colon + 1);
  }
  if (portText.empty() || portText.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (char c : portText) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  result.port = static_cast<uint16_t>(port);
  return result;
}

// Where a directive stands: Apache allows some only outside containers,
// and DocumentRoot and ErrorLog also in <VirtualHost>. The order matters:
// the innermost placement is the larger.
enum class Placement { TopLevel, VirtualHost, OtherContainer };

// An open section of a file.
struct Section {
  Text name;              // as written, without '<'
  bool active = true;     // its directives are in effect
  bool container = true;  // not a conditional section
  SourceLine where;
};

class ApacheConfigReader {
 public:
  ApacheConfigReader(const ConfigAccess& access, ApacheConfig& config, const Text& defaultServerRoot)
      : access_(access), config_(config), serverRoot_(defaultServerRoot) {}

  void ReadMainFile() {
    const std::optional<Text> content = access_.read(config_.mainFile);
    config_.found = content.has_value();
    if (content) ParseFile(config_.mainFile, *content, Placement::TopLevel, 0);
  }

 private:
  void Problem(ApacheProblemKind kind, std::string_view detail, const SourceLine& where) {
    if (config_.problems.size() < kMaxApacheProblems) {
      config_.problems.push_back(ApacheConfigProblem{kind, Text(detail), where});
    } else if (config_.problems.size() == kMaxApacheProblems) {
      config_.problems.push_back(ApacheConfigProblem{ApacheProblemKind::LimitReached, "problems", where});
    }
  }

  // Ends the reading for a bound reached.
  void Stop(std::string_view what, const SourceLine& where) {
    if (!stopped_) Problem(ApacheProblemKind::LimitReached, what, where);
    stopped_ = true;
  }

  void RecordFileRead(const Text& path) {
    for (const Text& read : config_.filesRead) {
      if (SameWindowsPath(read, path)) return;
    }
    config_.filesRead.push_back(path);
  }

  void ParseFile(const Text& path, const Text& content, Placement placement, int depth) {
    RecordFileRead(path);
    bytesRead_ += content.size();
    const size_t nul = content.find('\0');
    if (nul != Text::npos) {
      const int line = 1 + static_cast<int>(std::count(content.begin(), content.begin() + nul, '\n'));
      Problem(ApacheProblemKind::NotText, path, SourceLine{path, line, Text()});
      return;
    }
    openFiles_.push_back(path);
    std::vector<Section> sections;
    for (const ConfigLine& line : LogicalLines(content)) {
      if (stopped_) break;
      const SourceLine where{path, line.number, line.text};
      if (++linesRead_ > kMaxApacheLines) {
        Stop("lines", where);
        break;
      }
      ProcessLine(line, where, sections, placement, depth);
    }
    if (!stopped_) {
      for (const Section& section : sections) Problem(ApacheProblemKind::SectionNotClosed, section.name, section.where);
    }
    openFiles_.pop_back();
  }

  void ProcessLine(const ConfigLine& line, const SourceLine& where, std::vector<Section>& sections,
                   Placement filePlacement, int depth) {
    const std::string_view trimmed = Trimmed(line.text);
    if (trimmed.empty() || trimmed[0] == '#') return;
    if (line.tooLong) {
      Problem(ApacheProblemKind::LineTooLong, Text(), where);
      return;
    }
    if (!sections.empty() && !sections.back().active) {
      // Skipped, but its sections still have to nest.
      const std::vector<Text> words = ConfigWords(trimmed);
      if (!words.empty()) TrackSection(words, where, sections, false);
      return;
    }
    const std::optional<Text> expanded = ExpandVariables(trimmed, where);
    if (!expanded) {
      Problem(ApacheProblemKind::LineTooLong, Text(), where);
      return;
    }
    const std::vector<Text> words = ConfigWords(*expanded);
    if (words.empty() || TrackSection(words, where, sections, true)) return;
    Placement placement = filePlacement;
    for (const Section& section : sections) {
      if (!section.container) continue;
      placement = std::max(placement, SameLetters(section.name, "VirtualHost") ? Placement::VirtualHost
                                                                               : Placement::OtherContainer);
    }
    Directive(words, where, placement, depth);
  }

  // Opens or closes a section when the line is a section tag; false for
  // any other line. Inside a skipped section (`active` false) every
  // section opened is skipped too, and no condition is decided.
  bool TrackSection(const std::vector<Text>& words, const SourceLine& where, std::vector<Section>& sections,
                    bool active) {
    const Text& first = words[0];
    if (first.size() >= 2 && first[0] == '<' && first[1] == '/') {
      CloseSection(first, where, sections);
      return true;
    }
    if (first.empty() || first[0] != '<') return false;
    Text name = first.substr(1);
    std::vector<Text> arguments(words.begin() + 1, words.end());
    bool closed = false;
    if (!arguments.empty() && EndsWithChar(arguments.back(), '>')) {
      arguments.back().pop_back();
      if (arguments.back().empty()) arguments.pop_back();
      closed = true;
    } else if (arguments.empty() && EndsWithChar(name, '>')) {
      name.pop_back();
      closed = true;
    }
    if (!closed && active) Problem(ApacheProblemKind::SectionMalformed, name, where);
    Section section{name, active, true, where};
    if (active) DecideSection(section, arguments, where);
    sections.push_back(std::move(section));
    return true;
  }

  void CloseSection(std::string_view tag, const SourceLine& where, std::vector<Section>& sections) {
    std::string_view name = tag.substr(2);
    if (EndsWithChar(name, '>')) name.remove_suffix(1);
    if (!sections.empty() && SameLetters(sections.back().name, name)) {
      sections.pop_back();
      return;
    }
    Problem(ApacheProblemKind::SectionMismatch, name, where);
    // When it closes a section further out, the ones inside it end here.
    for (size_t i = sections.size(); i-- > 0;) {
      if (SameLetters(sections[i].name, name)) {
        sections.resize(i);
        return;
      }
    }
  }

  // Conditional sections: <IfDefine> and <IfModule> decided by what was
  // read so far, the others Apache 2.4 has taken as true; any other
  // section is a container.
  void DecideSection(Section& section, const std::vector<Text>& arguments, const SourceLine& where) {
    const Text kind = ToUpper(section.name);
    const bool ifDefine = kind == "IFDEFINE";
    const bool ifModule = kind == "IFMODULE";
    if (kind == "IFVERSION" || kind == "IFFILE" || kind == "IFDIRECTIVE" || kind == "IFSECTION") {
      section.container = false;
      return;
    }
    if (!ifDefine && !ifModule) return;
    section.container = false;
    if (arguments.empty() || arguments[0].empty() || arguments[0] == "!") {
      Problem(ApacheProblemKind::SectionMalformed, section.name, where);
      section.active = false;
      return;
    }
    std::string_view name = arguments[0];
    const bool negated = name[0] == '!';
    if (negated) name.remove_prefix(1);
    const bool holds = ifDefine ? IsDefined(name) : IsModuleLoaded(name);
    section.active = holds != negated;
  }

  // Names of <IfDefine> compare exactly, as Apache compares them.
  bool IsDefined(std::string_view name) const {
    return std::find(defines_.begin(), defines_.end(), name) != defines_.end();
  }

  bool IsModuleLoaded(std::string_view name) const {
    for (std::string_view builtIn : kBuiltInModules) {
      if (builtIn == name) return true;
    }
    for (const ApacheModule& module : config_.modules) {
      if (module.name == name || SourceNameOf(module.name) == name) return true;
    }
    return false;
  }

  // A Define'd variable (names in any letter case, as Apache looks them
  // up), else one of the environment.
  std::optional<Text> VariableValue(std::string_view name) const {
    for (const auto& [defined, value] : variables_) {
      if (SameLetters(defined, name)) return value;
    }
    if (access_.environment) return access_.environment(Text(name));
    return std::nullopt;
  }

  // The line with each ${NAME} replaced by its value; one that has none
  // stays as written. Nothing when the result grows over the line bound.
  std::optional<Text> ExpandVariables(std::string_view line, const SourceLine& where) {
    if (line.find("${") == std::string_view::npos) return Text(line);
    Text expanded;
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '{') {
        const size_t close = FindText(line, "}", i + 2);
        if (close != Text::npos) {
          const std::string_view name = line.substr(i + 2, close - i - 2);
          if (const std::optional<Text> value = VariableValue(name)) {
            expanded.append(*value);
            i = close + 1;
            if (expanded.size() > kMaxApacheLineBytes) return std::nullopt;
            continue;
          }
          Problem(ApacheProblemKind::UndefinedVariable, name, where);
        }
      }
      const size_t width = CharWidth(line, i);
      expanded.append(line.substr(i, width));
      i += width;
    }
    if (expanded.size() > kMaxApacheLineBytes) return std::nullopt;
    return expanded;
  }

  ApachePath PathArgument(const Text& written, const SourceLine& where) const {
    return ApachePath{written, ResolveWindowsPath(serverRoot_, written), where};
  }

  // The directive is allowed only outside containers.
  bool AtTopLevel(const Text& directive, Placement placement, const SourceLine& where) {
    if (placement == Placement::TopLevel) return true;
    Problem(ApacheProblemKind::NotAllowedInSection, directive, where);
    return false;
  }

  void Directive(const std::vector<Text>& words, const SourceLine& where, Placement placement, int depth) {
    const Text& directive = words[0];
    const Text name = ToUpper(directive);
    const std::vector<Text> arguments(words.begin() + 1, words.end());
    const auto needs = [&](size_t count) {
      if (arguments.size() >= count) return true;
      Problem(ApacheProblemKind::MissingArgument, directive, where);
      return false;
    };
    if (name == "DEFINE") {
      if (needs(1)) Define(arguments);
    } else if (name == "UNDEFINE") {
      if (needs(1)) Undefine(arguments[0]);
    } else if (name == "SERVERROOT") {
      if (AtTopLevel(directive, placement, where) && needs(1)) SetServerRoot(arguments[0], where);
    } else if (name == "INCLUDE" || name == "INCLUDEOPTIONAL") {
      if (needs(1)) Include(arguments[0], name == "INCLUDEOPTIONAL", where, placement, depth);
    } else if (name == "LISTEN") {
      if (AtTopLevel(directive, placement, where) && needs(1)) AddListen(arguments, where);
    } else if (name == "LOADMODULE") {
      if (AtTopLevel(directive, placement, where) && needs(2)) {
        config_.modules.push_back(ApacheModule{arguments[0], PathArgument(arguments[1], where)});
      }
    } else if (name == "DOCUMENTROOT" || name == "ERRORLOG") {
      if (!needs(1)) return;
      if (placement == Placement::OtherContainer) {
        Problem(ApacheProblemKind::NotAllowedInSection, directive, where);
      } else if (placement == Placement::TopLevel) {
        ApachePath path = PathArgument(arguments[0], where);
        if (name == "DOCUMENTROOT") {
          config_.documentRoot = std::move(path);
        } else {
          const bool notAFile = arguments[0].substr(0, 1) == "|" || SameLetters(arguments[0], "syslog") ||
                                SameLetters(arguments[0].substr(0, 7), "syslog:");
          if (notAFile) path.path.clear();
          config_.errorLog = std::move(path);
        }
      }
    }
  }

  void Define(const std::vector<Text>& arguments) {
    const Text& name = arguments[0];
    if (!IsDefined(name)) defines_.push_back(name);
    if (arguments.size() < 2) return;
    for (auto& [defined, value] : variables_) {
      if (SameLetters(defined, name)) {
        value = arguments[1];
        return;
      }
    }
    variables_.emplace_back(name, arguments[1]);
  }

  void Undefine(const Text& name) {
    std::erase(defines_, name);
    std::erase_if(variables_, [&](const auto& variable) { return SameLetters(variable.first, name); });
  }

  void SetServerRoot(const Text& written, const SourceLine& where) {
    ApachePath root = PathArgument(written, where);
    if (!access_.isDirectory(root.path)) Problem(ApacheProblemKind::ServerRootNotDirectory, root.path, where);
    serverRoot_ = root.path;
    config_.serverRoot = std::move(root);
  }

  void AddListen(const std::vector<Text>& arguments, const SourceLine& where) {
    const std::optional<ListenAddress> address = ParseListenAddress(arguments[0]);
    if (!address) {
      Problem(ApacheProblemKind::InvalidListen, arguments[0], where);
      return;
    }
    config_.listens.push_back(
        ApacheListen{address->address, address->port, arguments.size() > 1 ? arguments[1] : Text(), where});
  }

  // Include and IncludeOptional: a file, a directory (all its files and
  // those of its subdirectories), or a pattern with wildcards in any of
  // its components, relative to the ServerRoot in effect.
  void Include(const Text& written, bool optional, const SourceLine& where, Placement placement, int depth) {
    const Text path = ResolveWindowsPath(serverRoot_, written);
    if (!HasWildcard(path)) {
      IncludePath(path, optional, where, placement, depth);
      return;
    }
    for (const Text& match : WildcardMatches(path, optional, where)) {
      if (stopped_) return;
      IncludePath(match, optional, where, placement, depth);
    }
  }

  void IncludePath(const Text& path, bool optional, const SourceLine& where, Placement placement, int depth) {
    if (stopped_) return;
    if (depth + 1 > kMaxApacheIncludeDepth) {
      Problem(ApacheProblemKind::IncludeTooDeep, path, where);
      return;
    }
    if (access_.isDirectory(path)) {
      for (const Text& name : SortedEntries(path, "*")) {
        IncludePath(ResolveWindowsPath(path, name), optional, where, placement, depth + 1);
        if (stopped_) return;
      }
      return;
    }
    for (const Text& open : openFiles_) {
      if (SameWindowsPath(open, path)) {
        Problem(ApacheProblemKind::IncludeLoop, path, where);
        return;
      }
    }
    if (++fileReads_ > kMaxApacheFileReads || bytesRead_ > kMaxApacheBytes) {
      Stop("files", where);
      return;
    }
    const std::optional<Text> content = access_.read(path);
    if (!content) {
      if (!optional) Problem(ApacheProblemKind::IncludeNotFound, path, where);
      return;
    }
    ParseFile(path, *content, placement, depth + 1);
  }

  // Folder entries in Apache's order: by their bytes.
  std::vector<Text> SortedEntries(const Text& folder, const Text& pattern) const {
    std::vector<Text> names = access_.list(folder, pattern);
    SortTexts(names, TextOrder::Bytes);
    return names;
  }

  // The paths a pattern names, component by component: a component with
  // wildcards is matched against the entries of each folder reached so
  // far, and only folders go on to the next component. A folder where a
  // component matches nothing fails an Include, as in Apache.
  std::vector<Text> WildcardMatches(const Text& pattern, bool optional, const SourceLine& where) {
    const std::vector<std::string_view> components = PathComponents(pattern);
    size_t first = 0;
    while (first < components.size() && !HasWildcard(components[first])) ++first;
    Text base = first == 0 ? Text() : pattern.substr(0, static_cast<size_t>(components[first].data() - pattern.data()));
    std::vector<Text> reached{base};
    for (size_t i = first; i < components.size() && !reached.empty(); ++i) {
      const bool last = i + 1 == components.size();
      const Text component(components[i]);
      std::vector<Text> next;
      for (const Text& folder : reached) {
        if (!HasWildcard(component)) {
          next.push_back(ResolveWindowsPath(folder, component));
          continue;
        }
        bool matched = false;
        for (const Text& name : SortedEntries(folder, component)) {
          const Text path = ResolveWindowsPath(folder, name);
          if (!last && !access_.isDirectory(path)) continue;
          matched = true;
          if (next.size() < static_cast<size_t>(kMaxApacheFileReads)) next.push_back(path);
        }
        if (!matched && !optional) Problem(ApacheProblemKind::IncludeNoMatch, ResolveWindowsPath(folder, component), where);
      }
      reached = std::move(next);
    }
    return reached;
  }

  const ConfigAccess& access_;
  ApacheConfig& config_;
  Text serverRoot_;  // in effect at the line being read
  std::vector<Text> defines_;
  std::vector<std::pair<Text, Text>> variables_;
  std::vector<Text> openFiles_;  // the file being read and those that include it
  int fileReads_ = 0;
  int linesRead_ = 0;
  size_t bytesRead_ = 0;
  bool stopped_ = false;
};

}  // namespace

Text ApacheConfig::ErrorLogFile() const {
  if (errorLog) return errorLog->path;
  return ResolveWindowsPath(effectiveServerRoot, "logs\\error.log");
}

ApacheConfig ParseApacheConfig(const Text& mainFile, const Text& defaultServerRoot, const ConfigAccess& access) {
  ApacheConfig config;
  config.mainFile = mainFile;
  ApacheConfigReader(access, config, defaultServerRoot).ReadMainFile();
  config.effectiveServerRoot = config.serverRoot ? config.serverRoot->path : defaultServerRoot;
  return config;
}
