#include <optional>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "diagnosis/finding_parts.h"
#include "servers/server_files.h"
#include "support/files.h"
#include "support/system.h"

namespace {

// At most this many errors of a configuration are named.
constexpr size_t kMostConfigErrors = 3;
// How long Apache's own check may take.
constexpr uint32_t kApacheCheckMs = 8000;
constexpr size_t kApacheCheckOutputBytes = 16 * 1024;
constexpr size_t kApacheCheckLinesShown = 5;

Text Joined(const std::vector<Text>& parts, size_t count) {
  Text joined;
  for (size_t i = 0; i < count; ++i) joined = ConcatText(joined, i ? "\\" : "", parts[i]);
  return joined;
}

// Where the bundle was, where it is: when a configured path that does not
// exist and the bundle's folder end in the same folder names, what stands
// before those names in each.
struct Move {
  Text from;
  Text to;
};
std::optional<Move> MovedBundle(const Text& configured, const Text& actual) {
  const std::vector<Text> old = PathParts(configured);
  const std::vector<Text> now = PathParts(actual);
  size_t common = 0;
  while (common < old.size() && common < now.size() &&
         ToUpper(old[old.size() - 1 - common]) == ToUpper(now[now.size() - 1 - common])) {
    ++common;
  }
  if (common == 0 || common == old.size() || common == now.size()) return std::nullopt;
  Move move{Joined(old, old.size() - common), Joined(now, now.size() - common)};
  if (SameWindowsPath(move.from, move.to)) return std::nullopt;
  return move;
}

Text AtLine(const SourceLine& where) { return ConcatText(where.file, " 第 ", Number(where.line), " 行"); }

std::vector<Evidence> LineEvidence(const SourceLine& where) {
  return {{EvidenceKey::ConfigFile, where.file}, {EvidenceKey::ConfigLine, ConcatText(Number(where.line), ": ", where.text)}};
}

// A configured folder that must exist: missing (perhaps the bundle was
// moved), or outside the bundle.
struct FolderCodes {
  FindingCode missing;
  FindingCode elsewhere;
};

void AddFolderSetting(const Bundle& bundle, const ServerTraits& traits, FolderCodes codes, const char* setting,
                      const Text& written, const Text& path, const SourceLine& where, const Text& shouldBe,
                      const FrontState& front, Findings& findings) {
  std::vector<Evidence> evidence = LineEvidence(where);
  evidence.push_back({EvidenceKey::Path, path});
  if (!IsDirectory(path)) {
    Text message = ConcatText(AtLine(where), "：", setting, " 是 ", written, "，这个目录不存在");
    if (std::optional<Move> move = shouldBe.empty() ? std::nullopt : MovedBundle(path, shouldBe)) {
      message = ConcatText(message, "。Vemtra目录像是解压后挪动过：配置里还是原来的 ", move->from, "，现在它在 ",
                           move->to);
      evidence.push_back({EvidenceKey::OldRoot, move->from});
      evidence.push_back({EvidenceKey::NewRoot, move->to});
    }
    message = ConcatText(message, "。", traits.title, "启动不了。");
    if (!shouldBe.empty() && SameWindowsPath(path, shouldBe)) {
      message = ConcatText(message, "请从Vemtra的安装包里重新取出这个目录，");
    } else if (!shouldBe.empty()) {
      message = ConcatText(message, "请把这个路径改成 ", WithSeparators(shouldBe, '/'), "，");
    }
    AddFinding(findings, traits.subject, Severity::Problem, codes.missing,
                        ConcatText(message, "再", StartAgainAction(front, traits.server), "。"),
                        evidence);
    return;
  }
  if (!bundle.root.empty() && !IsPathInside(path, bundle.root)) {
    AddFinding(findings, traits.subject, Severity::Warning, codes.elsewhere,
                        ConcatText(AtLine(where), "：", setting, " 指向本包以外的 ", path, "，", traits.title,
                                   "会用那里的文件。"),
                        evidence);
  }
}

Text ApacheProblemText(const ApacheConfigProblem& problem) {
  switch (problem.kind) {
    case ApacheProblemKind::UndefinedVariable: return ConcatText("${", problem.detail, "} 没有定义");
    case ApacheProblemKind::MissingArgument: return ConcatText(problem.detail, " 后面缺少参数");
    case ApacheProblemKind::ServerRootNotDirectory: return ConcatText("ServerRoot ", problem.detail, " 不是目录");
    case ApacheProblemKind::IncludeNotFound: return ConcatText("包含的 ", problem.detail, " 不存在");
    case ApacheProblemKind::IncludeNoMatch: return ConcatText("没有文件符合要包含的 ", problem.detail);
    case ApacheProblemKind::IncludeTooDeep: return "包含的层次太深";
    case ApacheProblemKind::IncludeLoop: return ConcatText(problem.detail, " 包含了它自己");
    case ApacheProblemKind::SectionNotClosed: return ConcatText("<", problem.detail, "> 段没有结束（缺少 </", problem.detail, ">）");
    case ApacheProblemKind::SectionMismatch: return ConcatText("多出一个没有开头的 </", problem.detail, ">");
    case ApacheProblemKind::SectionMalformed: return "段的开头写得不完整";
    case ApacheProblemKind::InvalidListen: return ConcatText("Listen ", problem.detail, " 不是有效的端口");
    case ApacheProblemKind::NotAllowedInSection: return ConcatText(problem.detail, " 不能写在这个段里");
    case ApacheProblemKind::NotText: return "文件不是普通文本（可能存成了UTF-16）";
  }
  return Text();
}

Text MySqlProblemText(const MySqlOptionProblem& problem) {
  switch (problem.kind) {
    case MySqlProblemKind::ByteOrderMark: return "文件开头有UTF-8的BOM，MySQL 5.x会把它当成一个选项";
    case MySqlProblemKind::OptionWithoutGroup: return ConcatText("选项 ", problem.detail, " 前面没有 [mysqld] 这样的组");
    case MySqlProblemKind::WrongGroupDefinition: return "组的写法不对（缺少 ]）";
    case MySqlProblemKind::IncludeWithoutArgument: return ConcatText(problem.detail, " 后面缺少参数");
    case MySqlProblemKind::IncludeNotFound: return ConcatText("!include 的 ", problem.detail, " 不存在");
    case MySqlProblemKind::IncludeDirNotFound: return ConcatText("!includedir 的 ", problem.detail, " 不存在");
    case MySqlProblemKind::IncludeTooDeep: return "!include 的层次太深";
    case MySqlProblemKind::EscapeInPath:
      return ConcatText("路径 ", problem.detail, " 里的反斜杠被当成了转义（如 \\n 成了换行）：请把 \\ 写成 / 或 \\\\");
    case MySqlProblemKind::NotText: return "文件不是普通文本（可能存成了UTF-16）";
  }
  return Text();
}

bool StopsMySql(MySqlProblemKind kind) {
  return kind != MySqlProblemKind::IncludeNotFound && kind != MySqlProblemKind::IncludeTooDeep;
}

// The phpMyAdmin address on another port: http://localhost:8080/...
Text AddressOnPort(const Text& address, uint16_t port) {
  const Text host = "http://localhost";
  if (address.compare(0, host.size(), host) != 0) return address;
  return ConcatText(host, ":", Number(port), address.substr(host.size()));
}

void AddApacheConfigFindings(const Bundle& bundle, const ServerTraits& traits, const ServerFilesView& view,
                             const FrontState& front, Findings& findings) {
  const ApacheConfig& config = *view.apache;
  // A file beyond the path limit cannot be read: the path's finding says so.
  if (config.mainFile.size() > kLongestProgramPath) return;
  if (!config.found) {
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ApacheConfigMissing,
                        ConcatText("没有找到Apache的配置文件 ", config.mainFile, "，Apache启动不了。"),
                        {{EvidenceKey::ConfigFile, config.mainFile}});
    return;
  }
  const Text shouldBe = traits.DirectoryIn(bundle);
  if (config.serverRoot) {
    AddFolderSetting(bundle, traits, {FindingCode::ApacheServerRootMissing, FindingCode::ApacheServerRootElsewhere}, "ServerRoot", config.serverRoot->written,
                     config.serverRoot->path, config.serverRoot->where, shouldBe, front, findings);
  }
  if (config.documentRoot) {
    const Text webRoot = bundle.root.empty() ? Text() : ConcatText(bundle.root, "\\WWW");
    AddFolderSetting(bundle, traits, {FindingCode::ApacheDocumentRootMissing, FindingCode::ApacheDocumentRootElsewhere},
                     "DocumentRoot", config.documentRoot->written,
                     config.documentRoot->path, config.documentRoot->where, webRoot, front, findings);
  }
  for (const ApacheModule& module : config.modules) {
    if (module.file.path.empty() || IsFile(module.file.path)) continue;
    std::vector<Evidence> evidence = LineEvidence(module.file.where);
    evidence.push_back({EvidenceKey::Module, module.file.path});
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ApacheModuleMissing,
                        ConcatText(AtLine(module.file.where), " 加载的模块 ", module.file.path,
                                   " 不存在，Apache启动不了。"),
                        evidence);
  }
  size_t named = 0;
  for (const ApacheConfigProblem& problem : config.problems) {
    if (problem.kind == ApacheProblemKind::ServerRootNotDirectory) continue;  // said above, with the way out
    const bool stops = problem.kind != ApacheProblemKind::UndefinedVariable;
    if (stops && named++ >= kMostConfigErrors) continue;
    AddFinding(findings, traits.subject, stops ? Severity::Problem : Severity::Warning,
                        stops ? FindingCode::ApacheConfigError : FindingCode::ApacheConfigVariable,
                        ConcatText(AtLine(problem.where), "：", ApacheProblemText(problem),
                                   stops ? "，Apache启动不了。" : "，Apache会把它原样留在路径里。"),
                        LineEvidence(problem.where));
  }
  bool listensOn80 = config.listens.empty();
  for (const ApacheListen& listen : config.listens) listensOn80 = listensOn80 || listen.port == 80;
  if (!listensOn80 && !bundle.AdminAddress().empty()) {
    const uint16_t port = config.listens.front().port;
    std::vector<Evidence> evidence = LineEvidence(config.listens.front().where);
    evidence.push_back({EvidenceKey::Port, Number(port)});
    AddFinding(findings, traits.portSubject, Severity::Warning, FindingCode::ApachePortNot80,
                        ConcatText("Apache配置的端口是 ", Number(port), "（不是80）：phpMyAdmin要在 ",
                                   AddressOnPort(bundle.AdminAddress(), port), " 打开；",
                                   front.wording->adminPageName,
                                   "打开的仍是端口80的网址。"),
                        evidence);
  }
}

// Whether the data folder holds MySQL's system tables: the user table of
// MySQL 5.x, or 8.0's data dictionary.
bool HasSystemTables(const Text& datadir) {
  return IsFile(ConcatText(datadir, "\\mysql\\user.frm")) || IsFile(ConcatText(datadir, "\\mysql\\user.MYD")) ||
         IsFile(ConcatText(datadir, "\\mysql.ibd"));
}

void AddMySqlConfigFindings(const Bundle& bundle, const ServerTraits& traits, const ServerFilesView& view,
                            const FrontState& front, Findings& findings) {
  const MySqlOptions& options = *view.mySql;
  for (const Text& required : view.mySqlRequiredFiles) {
    if (IsFile(required)) continue;
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::MySqlOptionFileMissing,
                        ConcatText("服务指定的配置文件 ", required, " 不存在，MySQL启动不了。"),
                        {{EvidenceKey::ConfigFile, required}});
  }
  size_t named = 0;
  for (const MySqlOptionProblem& problem : options.problems) {
    const bool stops = StopsMySql(problem.kind);
    if (named++ >= kMostConfigErrors) break;
    AddFinding(findings, traits.subject, stops ? Severity::Problem : Severity::Warning,
                        problem.kind == MySqlProblemKind::EscapeInPath ? FindingCode::MySqlOptionEscape : FindingCode::MySqlOptionError,
                        ConcatText(AtLine(problem.where), "：", MySqlProblemText(problem),
                                   stops ? "，MySQL启动不了。" : "。"),
                        LineEvidence(problem.where));
  }
  const MySqlPlaces& places = view.mySqlPlaces;
  const Text shouldBe = traits.DirectoryIn(bundle);
  if (places.basedirWhere) {
    const std::optional<MySqlOption> basedir = options.Last("basedir");
    AddFolderSetting(bundle, traits, {FindingCode::MySqlBasedirMissing, FindingCode::MySqlBasedirElsewhere}, "basedir", basedir ? basedir->value : places.basedir,
                     places.basedir, *places.basedirWhere, shouldBe, front, findings);
  }
  if (places.datadirWhere) {
    const std::optional<MySqlOption> datadir = options.Last("datadir");
    AddFolderSetting(bundle, traits, {FindingCode::MySqlDatadirMissing, FindingCode::MySqlDatadirElsewhere}, "datadir", datadir ? datadir->value : places.datadir,
                     places.datadir, *places.datadirWhere, shouldBe.empty() ? Text() : ConcatText(shouldBe, "\\data"),
                     front, findings);
  } else if (!IsDirectory(places.datadir)) {
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::MySqlDatadirMissing,
                        ConcatText("MySQL的数据目录 ", places.datadir, " 不存在，MySQL启动不了。"),
                        {{EvidenceKey::Path, places.datadir}});
  }
  const bool readable = ConcatText(places.datadir, "\\mysql\\user.frm").size() <= kLongestProgramPath;
  if (readable && IsDirectory(places.datadir) && !HasSystemTables(places.datadir)) {
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::MySqlSystemTablesMissing,
                        ConcatText("数据目录 ", places.datadir,
                                   " 里没有MySQL的系统表（mysql\\user.frm），MySQL启动不了。数据目录可能是空的或不完整："
                                   "请从Vemtra的安装包里重新取出 data 目录。"),
                        {{EvidenceKey::Path, places.datadir}});
  }
  if (places.portWhere && places.port != traits.port) {
    std::vector<Evidence> evidence = LineEvidence(*places.portWhere);
    evidence.push_back({EvidenceKey::Port, Number(places.port)});
    AddFinding(findings, traits.portSubject, Severity::Warning, FindingCode::MySqlPortNot3306,
                        places.port == 0 ? ConcatText(AtLine(*places.portWhere), "：port 不是有效的端口号。")
                                         : ConcatText("MySQL配置的端口是 ", Number(places.port),
                                                      "（不是3306）：phpMyAdmin要连这个端口才能连上。"),
                        evidence);
  }
}

}  // namespace

void AddConfigFindings(const Bundle& bundle, const ServerTraits& traits, const ServerFilesView& view,
                       const FrontState& front, Findings& findings) {
  if (view.apache) AddApacheConfigFindings(bundle, traits, view, front, findings);
  if (view.mySql) AddMySqlConfigFindings(bundle, traits, view, front, findings);
}

void CheckApacheConfiguration(const ServerFilesView& view, Findings& findings) {
  if (!view.apache || view.program.empty() || !IsFile(view.program)) return;
  const ServerTraits& traits = TraitsOf(Server::Apache);
  const Text commandLine = ConcatText("\"", view.program, "\" -t -d \"", view.directory, "\" -f \"",
                                      view.apache->mainFile, "\"");
  const ProgramRun run = RunCaptured(commandLine, kApacheCheckMs, kApacheCheckOutputBytes);
  if (!run.started) return;
  if (!run.finished) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ApacheCheckSlow,
                        ConcatText("Apache检查配置（httpd -t）", Number(kApacheCheckMs / 1000), " 秒内没有结束。"),
                        {{EvidenceKey::Command, commandLine}});
    return;
  }
  std::vector<Text> lines;
  size_t start = 0;
  while (start < run.output.size() && lines.size() < kApacheCheckLinesShown) {
    size_t end = run.output.find('\n', start);
    if (end == Text::npos) end = run.output.size();
    Text line = run.output.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  if (run.exitCode == 0) {
    AddFinding(findings, traits.subject, Severity::Ok, FindingCode::ApacheCheck,
                        ConcatText("Apache检查配置（httpd -t）：", lines.empty() ? Text("通过") : lines.front()),
                        {});
    return;
  }
  static constexpr EvidenceKey kOutputKeys[kApacheCheckLinesShown] = {
      EvidenceKey::CheckOutput, EvidenceKey::CheckOutput2, EvidenceKey::CheckOutput3, EvidenceKey::CheckOutput4,
      EvidenceKey::CheckOutput5};
  std::vector<Evidence> evidence;
  for (size_t i = 0; i < lines.size(); ++i) evidence.push_back({kOutputKeys[i], lines[i]});
  Text said = lines.empty() ? ConcatText("退出代码 ", Number(run.exitCode)) : lines.front();
  if (lines.size() > 1) said = ConcatText(said, " ", lines[1]);
  AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ApacheCheckFailed,
                      ConcatText("Apache自己检查配置（httpd -t）时报错：", said), evidence);
}
