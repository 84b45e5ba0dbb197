#include "servers/apache_config.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "servers/apache_syntax.h"

namespace {

// Modules built into Apache on Windows: their identifiers and their source
// file names, both of which <IfModule> accepts.
constexpr std::string_view kBuiltInModules[] = {
    "core_module", "core.c",          "win32_module", "mod_win32.c", "mpm_winnt_module",
    "mpm_winnt.c", "http_module",     "http_core.c",  "so_module",   "mod_so.c",
};

static_assert(RulesFollowTheKinds(kApacheProblemRules, static_cast<size_t>(ApacheProblemKind::NotText) + 1),
              "kApacheProblemRules holds each kind once, in the order of the kinds");

bool SameLetters(std::string_view a, std::string_view b) { return ToUpper(a) == ToUpper(b); }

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
  if (identifier.size() <= kSuffix.size() || !EndsWith(identifier, kSuffix)) return Text();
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
  const std::optional<uint16_t> port = PortNumber(portText);
  if (!port || *port == 0) return std::nullopt;
  result.port = *port;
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
      : access_(access),
        config_(config),
        reading_(access, config.filesRead, config.readingLimits),
        serverRoot_(defaultServerRoot) {
    for (std::string_view builtIn : kBuiltInModules) loadedModules_.insert(Text(builtIn));
  }

  void ReadMainFile() {
    const std::optional<ConfigFileText> text = reading_.Read(config_.mainFile, SourceLine{config_.mainFile, 0, Text()});
    config_.found = text.has_value();
    if (text) ReadFile(config_.mainFile, *text, Placement::TopLevel);
  }

 private:
  void Problem(ApacheProblemKind kind, std::string_view detail, const SourceLine& where) {
    if (reading_.ListProblem(kind, detail, where)) {
      config_.problems.push_back(ApacheConfigProblem{kind, Text(detail), where, StopsApache(kind)});
    }
  }

  // A line over kMaxApacheLineBytes, which httpd reads but the reader does not.
  void LineNotRead(const SourceLine& where) {
    reading_.Say(ReadingLimit{ReadingLimitKind::LineTooLong, Text(), where, kMaxApacheLineBytes, 0});
  }

  void ReadFile(const Text& path, const ConfigFileText& text, Placement placement) {
    const ConfigReading::Level level = reading_.EnterFile(path);
    if (const std::optional<int> nulLine = LineOfFirstNul(text.bytes)) {
      Problem(ApacheProblemKind::NotText, path, SourceLine{path, *nulLine, Text()});
      return;
    }
    std::vector<Section> sections;
    JoinedApacheLines lines(text.bytes, text.Cut(), kMaxApacheLineBytes);
    while (const std::optional<ApacheLine> line = lines.Next()) {
      const SourceLine where{path, line->number, line->text};
      if (!reading_.CountLine(where)) break;
      ProcessLine(*line, where, sections, placement);
    }
    // Of a file not read to its end, the sections may well close after it.
    if (reading_.Stopped() || text.Cut()) return;
    for (const Section& section : sections) Problem(ApacheProblemKind::SectionNotClosed, section.name, section.where);
  }

  void ProcessLine(const ApacheLine& line, const SourceLine& where, std::vector<Section>& sections,
                   Placement filePlacement) {
    const std::string_view trimmed = Trimmed(line.text);
    if (trimmed.empty() || trimmed[0] == '#') return;
    if (line.tooLong) {
      LineNotRead(where);
      return;
    }
    if (!sections.empty() && !sections.back().active) {
      // Skipped, but its sections still have to nest.
      const std::vector<Text> words = ApacheWords(trimmed);
      if (!words.empty()) TrackSection(words, where, sections, false);
      return;
    }
    const std::optional<Text> expanded = ExpandVariables(trimmed, where);
    if (!expanded) {
      LineNotRead(where);
      return;
    }
    const std::vector<Text> words = ApacheWords(*expanded);
    if (words.empty() || TrackSection(words, where, sections, true)) return;
    Placement placement = filePlacement;
    for (const Section& section : sections) {
      if (!section.container) continue;
      placement = std::max(placement, SameLetters(section.name, "VirtualHost") ? Placement::VirtualHost
                                                                               : Placement::OtherContainer);
    }
    Directive(words, where, placement);
  }

  // Opens or closes a section when the line is a section tag; false for
  // any other line. Inside a skipped section (`active` false) every
  // section opened is skipped too, and no condition is decided.
  bool TrackSection(const std::vector<Text>& words, const SourceLine& where, std::vector<Section>& sections,
                    bool active) {
    const Text& first = words[0];
    if (StartsWith(first, "</")) {
      CloseSection(first, where, sections);
      return true;
    }
    if (!StartsWith(first, "<")) return false;
    Text name = first.substr(1);
    std::vector<Text> arguments(words.begin() + 1, words.end());
    bool closed = false;
    if (!arguments.empty() && EndsWith(arguments.back(), ">")) {
      arguments.back().pop_back();
      if (arguments.back().empty()) arguments.pop_back();
      closed = true;
    } else if (arguments.empty() && EndsWith(name, ">")) {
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
    if (EndsWith(name, ">")) name.remove_suffix(1);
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
  bool IsDefined(std::string_view name) const { return defines_.count(Text(name)) != 0; }

  // By its identifier or its source file name, as <IfModule> names it.
  bool IsModuleLoaded(std::string_view name) const { return loadedModules_.count(Text(name)) != 0; }

  // A Define'd variable (names in any letter case, as Apache looks them
  // up), else one of the environment.
  std::optional<Text> VariableValue(std::string_view name) const {
    if (const auto defined = variables_.find(ToUpper(name)); defined != variables_.end()) return defined->second;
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
      AppendCharacterAt(expanded, line, i);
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

  void Directive(const std::vector<Text>& words, const SourceLine& where, Placement placement) {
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
      if (needs(1)) Include(arguments[0], name == "INCLUDEOPTIONAL", where, placement);
    } else if (name == "LISTEN") {
      if (AtTopLevel(directive, placement, where) && needs(1)) AddListen(arguments, where);
    } else if (name == "LOADMODULE") {
      if (AtTopLevel(directive, placement, where) && needs(2)) LoadModule(arguments[0], arguments[1], where);
    } else if (name == "DOCUMENTROOT" || name == "ERRORLOG") {
      if (!needs(1)) return;
      if (placement == Placement::OtherContainer) {
        Problem(ApacheProblemKind::NotAllowedInSection, directive, where);
      } else if (placement == Placement::TopLevel) {
        ApachePath path = PathArgument(arguments[0], where);
        if (name == "DOCUMENTROOT") {
          config_.documentRoot = std::move(path);
        } else {
          const bool notAFile = StartsWith(arguments[0], "|") || SameLetters(arguments[0], "syslog") ||
                                SameLetters(arguments[0].substr(0, 7), "syslog:");
          if (notAFile) path.path.clear();
          config_.errorLog = std::move(path);
        }
      }
    }
  }

  void Define(const std::vector<Text>& arguments) {
    const Text& name = arguments[0];
    defines_.insert(name);
    if (arguments.size() >= 2) variables_[ToUpper(name)] = arguments[1];
  }

  void Undefine(const Text& name) {
    defines_.erase(name);
    variables_.erase(ToUpper(name));
  }

  void LoadModule(const Text& identifier, const Text& file, const SourceLine& where) {
    config_.modules.push_back(ApacheModule{identifier, PathArgument(file, where)});
    loadedModules_.insert(identifier);
    if (Text sourceName = SourceNameOf(identifier); !sourceName.empty()) loadedModules_.insert(std::move(sourceName));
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
  void Include(const Text& written, bool optional, const SourceLine& where, Placement placement) {
    const Text path = ResolveWindowsPath(serverRoot_, written);
    if (!HasWildcard(path)) {
      IncludePath(path, optional, where, placement);
      return;
    }
    for (const Text& match : WildcardMatches(path, optional, where)) {
      if (reading_.Stopped()) return;
      IncludePath(match, optional, where, placement);
    }
  }

  void IncludePath(const Text& path, bool optional, const SourceLine& where, Placement placement) {
    if (reading_.Stopped()) return;
    if (reading_.Depth() + 1 > kMaxApacheIncludeDepth) {
      Problem(ApacheProblemKind::IncludeTooDeep, path, where);
      return;
    }
    if (access_.isDirectory(path)) {
      const ConfigReading::Level level = reading_.EnterFolder(path);
      for (const Text& name : SortedEntries(path, "*")) {
        IncludePath(ResolveWindowsPath(path, name), optional, where, placement);
        if (reading_.Stopped()) return;
      }
      return;
    }
    if (reading_.IsBeingRead(path)) {
      Problem(ApacheProblemKind::IncludeLoop, path, where);
      return;
    }
    const std::optional<ConfigFileText> text = reading_.Read(path, where);
    if (!text) {
      if (!optional && !reading_.Stopped()) Problem(ApacheProblemKind::IncludeNotFound, path, where);
      return;
    }
    ReadFile(path, *text, placement);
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
  // component matches nothing fails an Include, as in Apache. More paths
  // than the reading may take end it.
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
          if (next.size() >= static_cast<size_t>(kMaxConfigFileReads)) {
            reading_.Stop(ReadingLimitKind::FilesBound, path, where, next.size());
            return {};
          }
          next.push_back(path);
        }
        if (!matched && !optional) Problem(ApacheProblemKind::IncludeNoMatch, ResolveWindowsPath(folder, component), where);
      }
      reached = std::move(next);
    }
    return reached;
  }

  const ConfigAccess& access_;
  ApacheConfig& config_;
  ConfigReading reading_;
  Text serverRoot_;                           // in effect at the line being read
  std::unordered_set<Text> defines_;          // names as Define'd
  std::unordered_map<Text, Text> variables_;  // values by upper-cased name
  std::unordered_set<Text> loadedModules_;    // identifiers and source names, built-in ones too
};

}  // namespace

bool StopsApache(ApacheProblemKind kind) { return kApacheProblemRules[static_cast<size_t>(kind)].stopsApache; }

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
