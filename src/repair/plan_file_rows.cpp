// The repairs that rewrite the servers' configuration files: each reads
// the files as the server reads them, asks a transform of repair/ for the
// new bytes, and refuses the whole repair (leaving a next step) where a
// file cannot be rewritten exactly.
#include "repair/plan_rows.h"

#include <algorithm>
#include <map>
#include <string>

#include "repair/innodb_data_file.h"
#include "repair/listen_port.h"
#include "repair/option_comment.h"
#include "repair/option_file_encoding.h"
#include "repair/relocation.h"
#include "support/files.h"
#include "support/machine.h"

namespace {

// The new bytes of several files, each edited in turn: a file may be
// edited more than once (two Listen lines of one port).
class FileEdits {
 public:
  explicit FileEdits(PlanContext& context) : context_(context) {}

  // Applies the transform to the file's bytes so far; false when the file
  // cannot be rewritten (outside the bundle, unreadable) or the transform
  // refuses it.
  template <class Transform>
  bool Edit(const Text& path, Transform transform) {
    PlannedFile* file = Find(path);
    if (!file) {
      const std::optional<Text> bytes = context_.RewritableFile(path);
      if (!bytes) return false;
      files_.push_back({path, *bytes, *bytes, {}});
      file = &files_.back();
    }
    const FileEdit edit = transform(std::string_view(file->after));
    if (edit.outcome == EditOutcome::Refused) return false;
    if (edit.outcome == EditOutcome::Changed) {
      file->after = edit.content;
      file->lines.insert(file->lines.end(), edit.changes.begin(), edit.changes.end());
    }
    return true;
  }

  // The files that change.
  std::vector<PlannedFile> Changed() && {
    std::vector<PlannedFile> changed;
    for (PlannedFile& file : files_) {
      if (file.after != file.before) changed.push_back(std::move(file));
    }
    return changed;
  }

 private:
  PlannedFile* Find(const Text& path) {
    for (PlannedFile& file : files_) {
      if (SameWindowsPath(file.path, path)) return &file;
    }
    return nullptr;
  }

  PlanContext& context_;
  std::vector<PlannedFile> files_;
};

// "my.ini 第 3 行"
Text FileAndLine(const Text& path, int line) { return ConcatText(LastPathPart(path), " 第 ", std::to_string(line), " 行"); }

bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

void PlanRelocation(PlanContext& context, Server server, const Finding& finding) {
  const ServerTraits& traits = TraitsOf(server);
  const Text oldRoot = finding.EvidenceOf(EvidenceKey::OldRoot);
  const Text newRoot = finding.EvidenceOf(EvidenceKey::NewRoot);
  if (oldRoot.empty() || newRoot.empty()) return;
  const ServerFilesView& view = context.View(server);
  std::vector<Text> files;
  if (view.apache) files = view.apache->filesRead;
  if (view.mySql) files = view.mySql->filesRead;
  if (view.apache && HasNonAscii(newRoot)) {
    // Apache on Windows takes its configuration's paths as UTF-8, this
    // tool reads them in the ANSI code page: no rewrite is certain.
    context.Add(AdviceStep(server, finding,
                           ConcatText("Vemtra目录挪到了名字里有中文的 ", newRoot,
                                      "：Apache的配置里不能确定怎样写这个路径，请把Vemtra目录移到只用英文字母和数字的路径下（如 C:\\vemtra_pro）。")));
    return;
  }
  FileEdits edits(context);
  // Apache's included files may use the variables httpd.conf Defines.
  std::vector<ApacheVariable> defined;
  for (size_t i = 0; i < files.size(); ++i) {
    const Text& file = files[i];
    if (!IsPathInside(file, context.TheBundle().root)) continue;  // never outside the bundle
    const bool edited = edits.Edit(file, [&](std::string_view content) {
      if (!view.apache) return RelocateMySqlOptions(content, oldRoot, newRoot);
      FileEdit edit = RelocateApacheConfig(content, oldRoot, newRoot, defined);
      if (i == 0) defined = ApacheVariablesAfter(content);
      return edit;
    });
    if (!edited) {
      context.Add(NextStep{NextStepKind::OpenFile, server, finding.code,
                           ConcatText(LastPathPart(file), " 里原来的路径不能全部自动改成新位置：请打开它，把 ", oldRoot,
                                      " 改成 ", newRoot, "。"),
                           file, 0});
      return;
    }
  }
  std::vector<PlannedFile> changed = std::move(edits).Changed();
  if (changed.empty()) return;
  Repair repair{RepairKind::RelocateBundle, server, finding.code,
                ConcatText("把", traits.title, "配置里原来的位置 ", oldRoot, " 改成现在的 ", newRoot, "（",
                           std::to_string(changed.size()), " 个文件）"),
                std::move(changed)};
  context.Add(std::move(repair));
}

void PlanApachePortMove(PlanContext& context, Server server, const Finding& finding) {
  const ServerFilesView& view = context.View(server);
  const std::optional<uint16_t> taken = PortNumber(finding.EvidenceOf(EvidenceKey::Port));
  if (!view.apache || !taken) return;
  std::vector<uint16_t> listening;
  for (const TcpListener& listener : context.Listeners().listeners) listening.push_back(listener.port);
  for (const ApacheListen& listen : view.apache->listens) listening.push_back(listen.port);
  const std::optional<uint16_t> port = FirstFreeFallbackPort(listening);
  if (!port) {
    context.Add(AdviceStep(server, finding,
                           ConcatText("端口", std::to_string(*taken), "被占用，备用的端口也都被占用了：请关闭占用端口的程序。")));
    return;
  }
  FileEdits edits(context);
  Text where;
  for (const ApacheListen& listen : view.apache->listens) {
    if (listen.port != *taken) continue;
    if (where.empty()) where = FileAndLine(listen.where.file, listen.where.line);
    if (!edits.Edit(listen.where.file,
                    [&](std::string_view content) { return MoveListenPort(content, listen.where.line, *port); })) {
      return;
    }
  }
  std::vector<PlannedFile> changed = std::move(edits).Changed();
  if (changed.empty()) return;
  context.Add(Repair{RepairKind::MoveApachePort, server, finding.code,
                     ConcatText("把Apache从被占用的端口", std::to_string(*taken), "改到空闲的端口", std::to_string(*port),
                                "（", where, "）"),
                     std::move(changed)});
}

void PlanOptionCommentOut(PlanContext& context, Server server, const Finding& finding) {
  const ServerFilesView& view = context.View(server);
  const Text option = finding.EvidenceOf(EvidenceKey::Option);
  if (!view.mySql || option.empty()) return;
  FileEdits edits(context);
  Text where;
  for (const MySqlOption& set : view.mySql->serverOptions) {
    // The reader's names are lower case with '-' for '_', as the
    // transform compares them.
    if (set.name != ToLower(ReplaceText(TrimmedStart(option, "-"), "_", "-"))) continue;
    if (where.empty()) where = FileAndLine(set.where.file, set.where.line);
    if (!edits.Edit(set.where.file,
                    [&](std::string_view content) { return CommentOutMySqlOption(content, set.where.line, option); })) {
      return;
    }
  }
  std::vector<PlannedFile> changed = std::move(edits).Changed();
  if (changed.empty()) return;
  context.Add(Repair{RepairKind::CommentOutOption, server, finding.code,
                     ConcatText("注释掉MySQL不认识的选项 ", option, "（", where, "）"), std::move(changed)});
}

void PlanOptionFileEncoding(PlanContext& context, Server server, const Finding& finding) {
  const ServerFilesView& view = context.View(server);
  if (!view.mySql) return;
  for (const MySqlOptionProblem& problem : view.mySql->problems) {
    if (problem.kind != MySqlProblemKind::ByteOrderMark) continue;
    FileEdits edits(context);
    const AnsiFromUtf8Line convert = [](std::string_view utf8) { return AnsiFromUtf8Exactly(utf8); };
    if (!edits.Edit(problem.where.file,
                    [&](std::string_view content) { return ReencodeMySqlOptionFile(content, convert); })) {
      context.Add(NextStep{NextStepKind::OpenFile, server, finding.code,
                           ConcatText(LastPathPart(problem.where.file),
                                      " 里有当前代码页（GBK）表示不了的字符，不能自动改存：请用记事本打开它，另存为“ANSI”编码。"),
                           problem.where.file, 0});
      continue;
    }
    std::vector<PlannedFile> changed = std::move(edits).Changed();
    if (changed.empty()) continue;
    const bool reencoded = changed.front().lines.size() > 1 || changed.front().lines.front().after !=
                                                                   changed.front().lines.front().before.substr(3);
    context.Add(Repair{RepairKind::ReencodeOptionFile, server, finding.code,
                       ConcatText("把 ", LastPathPart(problem.where.file), " 改存为MySQL能读的格式（去掉开头的UTF-8 BOM",
                                  reencoded ? "，中文改用GBK" : "", "）"),
                       std::move(changed)});
  }
}

void PlanDataFileSize(PlanContext& context, Server server, const Finding& finding) {
  const ServerFilesView& view = context.View(server);
  const Text named = finding.EvidenceOf(EvidenceKey::NamedFile);
  if (!view.mySql || named.empty()) return;
  const Text dataFile = LastPathPart(WithSeparators(named, '\\'));
  const std::optional<MySqlOption> option = view.mySql->Last("innodb_data_file_path");
  const std::optional<MySqlOption> home = view.mySql->Last("innodb_data_home_dir");
  const Text folder = home && !home->value.empty() ? ResolveWindowsPath(view.mySqlPlaces.datadir, home->value)
                                                   : view.mySqlPlaces.datadir;
  const std::optional<uint64_t> size = FileSize(ResolveWindowsPath(folder, dataFile));
  if (!option || !size) {
    context.Add(AdviceStep(server, finding,
                           ConcatText("InnoDB的数据文件 ", dataFile,
                                      " 的大小和配置不一致：请在 my.ini 的 [mysqld] 里写上 innodb_data_file_path，大小写成这个文件的实际大小。")));
    return;
  }
  FileEdits edits(context);
  if (!edits.Edit(option->where.file, [&](std::string_view content) {
        return SetInnoDbDataFileSize(content, option->where.line, dataFile, *size);
      })) {
    return;
  }
  std::vector<PlannedFile> changed = std::move(edits).Changed();
  if (changed.empty()) return;
  context.Add(Repair{RepairKind::SetDataFileSize, server, finding.code,
                     ConcatText("把 innodb_data_file_path 里 ", dataFile, " 的大小改成它的实际大小 ",
                                std::to_string(*size / (1024 * 1024)), "M（", FileAndLine(option->where.file,
                                                                                       option->where.line), "）"),
                     std::move(changed)});
}
