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

// The configuration as it is said: what a server that does not run can
// not start with, and what a running server's file now holds (it runs with
// what it read when it started).
struct Said {
  const Bundle& bundle;
  const ServerTraits& traits;
  const FrontState& front;
  bool serverRuns;
  Findings& findings;

  // How bad a fault is that stops the server at its start: a problem for
  // a server that does not run, a note for one that runs.
  Severity Stopping() const { return serverRuns ? Severity::Warning : Severity::Problem; }
  // "Apache启动不了", or for a running server what it means now.
  Text CannotStart() const {
    return serverRuns ? ConcatText(traits.title, "正在运行（用的是它启动时读到的设置），照现在的配置它下次启动不了")
                      : ConcatText(traits.title, "启动不了");
  }
};

// Where the bundle was, where it is: a configured path that does not exist
// is the bundle's root as it was, followed by folders that the bundle's
// root holds now.
struct Move {
  Text from;   // the root as the configuration still has it
  Text to;     // the root now
  Text moved;  // the configured path under the root now
};
std::optional<Move> MovedBundle(const Text& configured, const Text& root) {
  if (root.empty()) return std::nullopt;
  const std::vector<Text> parts = PathParts(configured);
  // The longest tail of the configured path that stands under the root now.
  for (size_t first = 1; first < parts.size(); ++first) {
    Text tail;
    for (size_t i = first; i < parts.size(); ++i) tail = ConcatText(tail, "\\", parts[i]);
    const Text moved = ConcatText(root, tail);
    if (!IsDirectory(moved)) continue;
    Text from = parts[0];
    for (size_t i = 1; i < first; ++i) from = ConcatText(from, "\\", parts[i]);
    if (SameWindowsPath(from, root)) return std::nullopt;
    return Move{from, root, moved};
  }
  return std::nullopt;
}

Text AtLine(const SourceLine& where) { return ConcatText(where.file, " 第 ", Number(where.line), " 行"); }

// A configuration's text as a message quotes it: on one line, and cut
// where it is long (a reason after it still shows).
Text Quoted(std::string_view text) { return EscapeControlCharacters(Shortened(Text(text), kLongestQuotedLine)); }

std::vector<Evidence> LineEvidence(const SourceLine& where) {
  return {{EvidenceKey::ConfigFile, where.file},
          {EvidenceKey::ConfigLine, ConcatText(Number(where.line), ": ", Quoted(where.text))}};
}

// A configured folder that must exist: missing (perhaps the bundle was
// moved), or outside the bundle.
struct FolderCodes {
  FindingCode missing;
  FindingCode elsewhere;
};

void AddFolderSetting(const Said& said, FolderCodes codes, const char* setting, const Text& written, const Text& path,
                      const SourceLine& where, const Text& shouldBe) {
  std::vector<Evidence> evidence = LineEvidence(where);
  evidence.push_back({EvidenceKey::Path, path});
  if (!IsDirectory(path)) {
    Text message = ConcatText(AtLine(where), "：", setting, " 是 ", Quoted(written), "，这个目录不存在");
    Text fix;
    if (const std::optional<Move> move = MovedBundle(path, said.bundle.root)) {
      message = ConcatText(message, "。Vemtra目录像是解压后挪动过：配置里还是原来的 ", move->from, "，现在它在 ",
                           move->to);
      evidence.push_back({EvidenceKey::OldRoot, move->from});
      evidence.push_back({EvidenceKey::NewRoot, move->to});
      fix = ConcatText("请把这个路径改成 ", WithSeparators(move->moved, '/'), "，");
    } else if (!shouldBe.empty() && SameWindowsPath(path, shouldBe)) {
      fix = "请从Vemtra的安装包里重新取出这个目录，";
    } else if (!shouldBe.empty()) {
      fix = ConcatText("请把这个路径改成 ", WithSeparators(shouldBe, '/'), "，");
    }
    AddFinding(said.findings, said.traits.subject, said.Stopping(), codes.missing,
               ConcatText(message, "。", said.CannotStart(), "。", fix, "再",
                          StartAgainAction(said.front, said.traits.server), "。"),
               evidence);
    return;
  }
  if (!said.bundle.root.empty() && !IsPathInside(path, said.bundle.root)) {
    AddFinding(said.findings, said.traits.subject, Severity::Warning, codes.elsewhere,
               ConcatText(AtLine(where), "：", setting, " 指向本包以外的 ", path, "，", said.traits.title,
                          "会用那里的文件。"),
               evidence);
  }
}

// What the reader left out, said as a note: never a cause, since the
// server itself reads on.
Text ReadingLimitText(const ReadingLimit& limit) {
  switch (limit.kind) {
    case ReadingLimitKind::FileCut:
      return ConcatText(limit.detail, " 有 ", Number(limit.whole), " 字节，本程序只读了前 ",
                        Number(kMaxConfigFileBytes / (1024 * 1024)), " MB（到第 ", Number(limit.where.line),
                        " 行之前），后面的设置没有检查。");
    case ReadingLimitKind::LineTooLong:
      return ConcatText(AtLine(limit.where), "太长（超过 ", Number(limit.done / 1024),
                        " KB），本程序没有读这一行，它的设置没有检查。");
    case ReadingLimitKind::FilesBound:
      return ConcatText("本程序只读了前 ", Number(limit.done), " 个配置文件，从 ", limit.detail, "（", AtLine(limit.where),
                        "包含的）起没有再读，后面的设置没有检查。");
    case ReadingLimitKind::BytesBound:
      return ConcatText("本程序只读了前 ", Number(kMaxConfigBytes / (1024 * 1024)), " MB 的配置（", Number(limit.done),
                        " 个文件），从 ", limit.detail, " 起没有再读，后面的设置没有检查。");
    case ReadingLimitKind::LinesBound:
      return ConcatText("本程序只读了前 ", Number(limit.done), " 行配置，从 ", AtLine(limit.where),
                        "起没有再读，后面的设置没有检查。");
    case ReadingLimitKind::ProblemsBound:
      return ConcatText("配置里的错误超过 ", Number(limit.done), " 个，后面的没有一一列出。");
  }
  return Text();
}

void AddReadingLimits(const Said& said, FindingCode code, const std::vector<ReadingLimit>& limits) {
  for (const ReadingLimit& limit : limits) {
    std::vector<Evidence> evidence;
    if (limit.where.line > 0) evidence = LineEvidence(limit.where);
    AddFinding(said.findings, said.traits.subject, Severity::Warning, code, ReadingLimitText(limit), evidence);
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
    case MySqlProblemKind::IncludeTooDeep:
      return ConcatText("!include 的层次超过了 ", Number(kMaxMySqlIncludeDepth),
                        " 层（可能是文件包含了它自己）：mysqld 读到这一层就不再跟随 !include，照常往下读");
    case MySqlProblemKind::EscapeInPath:
      return ConcatText("路径 ", problem.detail, " 里的反斜杠被当成了转义（如 \\n 成了换行）：请把 \\ 写成 / 或 \\\\");
    case MySqlProblemKind::NotText: return "文件不是普通文本（可能存成了UTF-16）";
  }
  return Text();
}

void AddApacheConfigFindings(const Said& said, const ServerFilesView& view) {
  const ApacheConfig& config = *view.apache;
  const ServerTraits& traits = said.traits;
  // A file beyond the path limit cannot be read: the path's finding says so.
  if (config.mainFile.size() > kLongestProgramPath) return;
  if (!config.found) {
    AddFinding(said.findings, traits.subject, said.Stopping(), FindingCode::ApacheConfigMissing,
               ConcatText("没有找到Apache的配置文件 ", config.mainFile, "，", said.CannotStart(), "。"),
               {{EvidenceKey::ConfigFile, config.mainFile}});
    return;
  }
  AddReadingLimits(said, FindingCode::ApacheConfigNotRead, config.readingLimits);
  const Text shouldBe = traits.DirectoryIn(said.bundle);
  if (config.serverRoot) {
    AddFolderSetting(said, {FindingCode::ApacheServerRootMissing, FindingCode::ApacheServerRootElsewhere},
                     "ServerRoot", config.serverRoot->written, config.serverRoot->path, config.serverRoot->where,
                     shouldBe);
  }
  if (config.documentRoot) {
    const Text webRoot = said.bundle.root.empty() ? Text() : ConcatText(said.bundle.root, "\\WWW");
    AddFolderSetting(said, {FindingCode::ApacheDocumentRootMissing, FindingCode::ApacheDocumentRootElsewhere},
                     "DocumentRoot", config.documentRoot->written, config.documentRoot->path,
                     config.documentRoot->where, webRoot);
  }
  size_t missingModules = 0;
  for (const ApacheModule& module : config.modules) {
    if (module.file.path.empty() || IsFile(module.file.path)) continue;
    if (++missingModules > kMostConfigErrors) continue;
    std::vector<Evidence> evidence = LineEvidence(module.file.where);
    evidence.push_back({EvidenceKey::Module, module.file.path});
    AddFinding(said.findings, traits.subject, said.Stopping(), FindingCode::ApacheModuleMissing,
               ConcatText(AtLine(module.file.where), " 加载的模块 ", module.file.path, " 不存在，", said.CannotStart(),
                          "。"),
               evidence);
  }
  if (missingModules > kMostConfigErrors) {
    AddFinding(said.findings, traits.subject, said.Stopping(), FindingCode::ApacheModuleMissing,
               ConcatText("另有 ", Number(missingModules - kMostConfigErrors), " 个加载的模块也不存在。"), {});
  }
  size_t named = 0;
  for (ApacheConfigProblem problem : config.problems) {
    if (problem.kind == ApacheProblemKind::ServerRootNotDirectory) continue;  // said above, with the way out
    if (problem.stopsServer && named++ >= kMostConfigErrors) continue;
    problem.detail = Quoted(problem.detail);
    AddFinding(said.findings, traits.subject, problem.stopsServer ? said.Stopping() : Severity::Warning,
               problem.stopsServer ? FindingCode::ApacheConfigError : FindingCode::ApacheConfigVariable,
               ConcatText(AtLine(problem.where), "：", ApacheProblemText(problem),
                          problem.stopsServer ? ConcatText("，", said.CannotStart(), "。")
                                              : Text("，Apache会把它原样留在路径里。")),
               LineEvidence(problem.where));
  }
  const ApacheListen* moved = ListenInsteadOf80(config);
  if (moved && !said.bundle.AdminAddress().empty()) {
    const uint16_t port = moved->port;
    std::vector<Evidence> evidence = LineEvidence(moved->where);
    evidence.push_back({EvidenceKey::Port, Number(port)});
    AddFinding(said.findings, traits.portSubject, Severity::Warning, FindingCode::ApachePortNot80,
               ConcatText("Apache配置的端口是 ", Number(port), "（不是80）：phpMyAdmin在 ",
                          AddressOnPort(said.bundle.AdminAddress(), port), " 打开，", said.front.wording->adminPageName,
                          "会打开这个网址。"),
               evidence);
  }
}

// Whether the data folder holds MySQL's system tables: the user table of
// MySQL 5.x, or 8.0's data dictionary.
bool HasSystemTables(const Text& datadir) {
  return IsFile(ConcatText(datadir, "\\mysql\\user.frm")) || IsFile(ConcatText(datadir, "\\mysql\\user.MYD")) ||
         IsFile(ConcatText(datadir, "\\mysql.ibd"));
}

void AddMySqlConfigFindings(const Said& said, const ServerFilesView& view) {
  const MySqlOptions& options = *view.mySql;
  const ServerTraits& traits = said.traits;
  for (const Text& required : view.mySqlRequiredFiles) {
    if (IsFile(required)) continue;
    AddFinding(said.findings, traits.subject, said.Stopping(), FindingCode::MySqlOptionFileMissing,
               ConcatText("服务指定的配置文件 ", required, " 不存在，", said.CannotStart(), "。"),
               {{EvidenceKey::ConfigFile, required}});
  }
  AddReadingLimits(said, FindingCode::MySqlConfigNotRead, options.readingLimits);
  size_t named = 0;
  for (MySqlOptionProblem problem : options.problems) {
    if (named++ >= kMostConfigErrors) break;
    problem.detail = Quoted(problem.detail);
    AddFinding(said.findings, traits.subject, problem.stopsServer ? said.Stopping() : Severity::Warning,
               problem.kind == MySqlProblemKind::EscapeInPath ? FindingCode::MySqlOptionEscape
                                                              : FindingCode::MySqlOptionError,
               ConcatText(AtLine(problem.where), "：", MySqlProblemText(problem),
                          problem.stopsServer ? ConcatText("，", said.CannotStart(), "。") : Text("。")),
               LineEvidence(problem.where));
  }
  const MySqlPlaces& places = view.mySqlPlaces;
  const Text shouldBe = traits.DirectoryIn(said.bundle);
  if (places.basedirWhere) {
    const std::optional<MySqlOption> basedir = options.Last("basedir");
    AddFolderSetting(said, {FindingCode::MySqlBasedirMissing, FindingCode::MySqlBasedirElsewhere}, "basedir",
                     basedir ? basedir->value : places.basedir, places.basedir, *places.basedirWhere, shouldBe);
  }
  if (places.datadirWhere) {
    const std::optional<MySqlOption> datadir = options.Last("datadir");
    AddFolderSetting(said, {FindingCode::MySqlDatadirMissing, FindingCode::MySqlDatadirElsewhere}, "datadir",
                     datadir ? datadir->value : places.datadir, places.datadir, *places.datadirWhere,
                     shouldBe.empty() ? Text() : ConcatText(shouldBe, "\\data"));
  } else if (!IsDirectory(places.datadir)) {
    AddFinding(said.findings, traits.subject, said.Stopping(), FindingCode::MySqlDatadirMissing,
               ConcatText("MySQL的数据目录 ", places.datadir, " 不存在，", said.CannotStart(), "。"),
               {{EvidenceKey::Path, places.datadir}});
  }
  const bool readable = ConcatText(places.datadir, "\\mysql\\user.frm").size() <= kLongestProgramPath;
  if (readable && IsDirectory(places.datadir) && !HasSystemTables(places.datadir)) {
    AddFinding(said.findings, traits.subject, said.Stopping(), FindingCode::MySqlSystemTablesMissing,
               ConcatText("数据目录 ", places.datadir, " 里没有MySQL的系统表（mysql\\user.frm），", said.CannotStart(),
                          "。数据目录可能是空的或不完整：请从Vemtra的安装包里重新取出 data 目录。"),
               {{EvidenceKey::Path, places.datadir}});
  }
  if (places.portWhere && places.port != traits.port) {
    std::vector<Evidence> evidence = LineEvidence(*places.portWhere);
    evidence.push_back({EvidenceKey::Port, Number(places.port)});
    AddFinding(said.findings, traits.portSubject, Severity::Warning, FindingCode::MySqlPortNot3306,
               places.port == 0 ? ConcatText(AtLine(*places.portWhere), "：port 不是有效的端口号。")
                                : ConcatText("MySQL配置的端口是 ", Number(places.port),
                                             "（不是3306）：phpMyAdmin要连这个端口才能连上。"),
               evidence);
  }
}

}  // namespace

// The phpMyAdmin address on another port: http://localhost:8080/...
Text AddressOnPort(const Text& address, uint16_t port) {
  const Text host = "http://localhost";
  if (address.compare(0, host.size(), host) != 0) return address;
  return ConcatText(host, ":", Number(port), address.substr(host.size()));
}

const ApacheListen* ListenInsteadOf80(const ApacheConfig& config) {
  for (const ApacheListen& listen : config.listens) {
    if (listen.port == 80) return nullptr;
  }
  return config.listens.empty() ? nullptr : &config.listens.front();
}

void AddConfigFindings(const Bundle& bundle, const ServerTraits& traits, const ServerFilesView& view,
                       const FrontState& front, bool serverRuns, Findings& findings) {
  const Said said{bundle, traits, front, serverRuns, findings};
  if (view.apache) AddApacheConfigFindings(said, view);
  if (view.mySql) AddMySqlConfigFindings(said, view);
}
