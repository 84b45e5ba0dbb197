#include <string>

#include "diagnosis/finding_parts.h"
#include "servers/error_log.h"
#include "servers/log_causes.h"

namespace {

// How many lines of the last run are looked at when the log's stamps cannot
// say which lines are newer than the start.
constexpr size_t kLastRunLines = 200;

Text OsErrorText(int osError) {
  return osError ? ConcatText("（系统错误 ", Number(static_cast<uint64_t>(osError)), "）") : Text();
}

// " <file>" when the log names one.
Text SpacedFile(const LogFinding& found) { return found.file.empty() ? Text() : ConcatText(" ", found.file); }

// What a sentence for a cause is made of: the cause's details, and the
// words around them.
struct CauseWords {
  const LogFinding& found;
  const ServerTraits& traits;
  Text logSays;  // "MySQL的错误日志说"
  Text again;    // "再点“自启”。"
};

// Each cause the logs name: its finding, how bad it is, and its sentence
// with the way out.
struct LogCauseRow {
  LogCause cause;
  FindingCode code;
  Severity severity;
  Text (*sentence)(const CauseWords& w);
};

constexpr LogCauseRow kLogCauses[] = {
    {LogCause::PortInUse, FindingCode::LogPortInUse, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText(w.logSays, "端口", w.found.port ? Number(w.found.port) : Text(), "已被别的程序占用",
                         w.found.address.empty() ? Text() : ConcatText("（地址 ", w.found.address, "）"), "，",
                         w.traits.title, "启动不了。请关闭占用端口的程序（或在配置里换一个端口），", w.again);
     }},
    {LogCause::ConfigSyntax, FindingCode::LogConfigSyntax, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText(w.logSays, "配置文件 ", w.found.file,
                         w.found.fileLine ? ConcatText(" 第 ", Number(w.found.fileLine), " 行") : Text(), "有错误",
                         w.found.extraLine.empty() ? Text() : ConcatText("：", w.found.extraLine), "。请改正它，",
                         w.again);
     }},
    {LogCause::LogUnopenable, FindingCode::LogUnopenable, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText(w.traits.title, "打不开自己的日志文件", SpacedFile(w.found), OsErrorText(w.found.osError),
                         "：请检查这个目录是否存在、是否只读，", w.again);
     }},
    {LogCause::ModuleLoadFailed, FindingCode::LogModuleLoadFailed, Severity::Problem,
     [](const CauseWords& w) { return ConcatText("Apache加载不了模块 ", w.found.file, "：", w.found.line); }},
    {LogCause::DataDirMissing, FindingCode::LogDatadirMissing, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText(w.logSays, "找不到数据目录 ", w.found.file, "：请检查配置里的 datadir，", w.again);
     }},
    {LogCause::SystemTablesMissing, FindingCode::LogSystemTablesMissing, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText(w.logSays, "系统表不存在，数据目录不完整：请从Vemtra的安装包里重新取出 data 目录，", w.again);
     }},
    {LogCause::UnknownOption, FindingCode::LogUnknownOption, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText(w.logSays, "配置里有它不认识的选项 ", w.found.option, "：请在 my.ini 里删掉或改正它，", w.again);
     }},
    {LogCause::InnoDbDataFileSize, FindingCode::LogInnoDbDataFileSize, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText("InnoDB的数据文件", SpacedFile(w.found), "实际有 ", Number(w.found.filePages),
                         " 页，配置里 innodb_data_file_path 写的却是 ", Number(w.found.configuredPages),
                         " 页，大小不一致，MySQL启动不了。请把 innodb_data_file_path 里它的大小改成文件的实际大小"
                         "（不要改动数据文件），",
                         w.again);
     }},
    {LogCause::InnoDbFileNotWritable, FindingCode::LogInnoDbFileNotWritable, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText("InnoDB不能写数据文件", SpacedFile(w.found),
                         "：它被另一个程序占用（多半是另一个正在运行的 mysqld），或者是只读的。请关闭那个程序（或去掉文件的只读属性），",
                         w.again);
     }},
    {LogCause::InnoDbFileMissing, FindingCode::LogInnoDbFileMissing, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText("InnoDB找不到数据文件", SpacedFile(w.found), OsErrorText(w.found.osError),
                         "：数据目录不完整或被改过。");
     }},
    {LogCause::InnoDbFileLocked, FindingCode::LogInnoDbFileLocked, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText("InnoDB的数据文件", SpacedFile(w.found),
                         "被另一个程序占用（多半是另一个正在运行的 mysqld）：请关闭它，", w.again);
     }},
    {LogCause::InnoDbOsError, FindingCode::LogInnoDbOsError, Severity::Problem,
     [](const CauseWords& w) {
       return ConcatText("InnoDB读写数据文件", SpacedFile(w.found), "时出错", OsErrorText(w.found.osError), "。");
     }},
    {LogCause::InnoDbCorruption, FindingCode::LogInnoDbCorruption, Severity::Problem,
     [](const CauseWords&) { return Text("InnoDB发现数据文件已损坏：请从备份恢复数据目录。"); }},
    {LogCause::OtherError, FindingCode::LogError, Severity::Warning,
     [](const CauseWords& w) { return ConcatText(w.traits.title, "的错误日志：", w.found.line); }},
};

const LogCauseRow& RowOf(LogCause cause) {
  for (const LogCauseRow& row : kLogCauses) {
    if (row.cause == cause) return row;
  }
  return kLogCauses[std::size(kLogCauses) - 1];  // OtherError
}

}  // namespace

void AddLogFindings(const ServerTraits& traits, const ServerFilesView& view, int64_t since, const WallClock& clock,
                    const FrontState& front, Findings& findings) {
  if (view.errorLog.empty()) return;
  const LogTail tail = ReadLogTail(view.errorLog);
  if (!tail.found || tail.lines.empty()) return;
  std::optional<std::vector<Text>> lines;
  if (since > 0) {
    // The start in the log's own clock: Apache writes local time, MySQL's
    // stamps carry their offset.
    lines = LinesSince(tail.lines, *traits.log, AtUtcOffset(LogTimeOfUtcSeconds(since), clock.utcOffsetMinutes));
  }
  if (!lines) lines = LinesOfLastRun(tail.lines, *traits.log, kLastRunLines);
  const Text again = ConcatText("再", StartAgainAction(front, traits.server), "。");
  for (const LogFinding& found : RecogniseLog(*lines, *traits.log)) {
    const LogCauseRow& row = RowOf(found.cause);
    std::vector<Evidence> evidence{{EvidenceKey::LogFile, view.errorLog},
                                   {EvidenceKey::LogLine, EscapeControlCharacters(found.line)}};
    if (!found.extraLine.empty()) {
      evidence.push_back({EvidenceKey::LogNextLine, EscapeControlCharacters(found.extraLine)});
    }
    if (!found.option.empty()) evidence.push_back({EvidenceKey::Option, EscapeControlCharacters(found.option)});
    if (!found.file.empty()) evidence.push_back({EvidenceKey::NamedFile, EscapeControlCharacters(found.file)});
    if (found.fileLine > 0) evidence.push_back({EvidenceKey::NamedLine, Number(found.fileLine)});
    const CauseWords words{found, traits, ConcatText(traits.title, "的错误日志说"), again};
    AddFinding(findings, traits.subject, row.severity, row.code, EscapeControlCharacters(row.sentence(words)),
               std::move(evidence));
  }
}
