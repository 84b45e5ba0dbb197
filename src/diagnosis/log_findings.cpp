#include <string>

#include "diagnosis/finding_parts.h"
#include "servers/error_log.h"
#include "servers/log_causes.h"

namespace {

// How many lines of the last run are looked at when the log's stamps cannot
// say which lines are newer than the start.
constexpr size_t kLastRunLines = 200;

Text OsErrorText(int osError) { return osError ? ConcatText("（系统错误 ", Number(static_cast<uint64_t>(osError)), "）") : Text(); }

// The sentence for a cause, with the way out.
Text CauseSentence(const LogFinding& found, const ServerTraits& traits, const FrontState& front) {
  const Text again = ConcatText("再", StartAgainAction(front, traits.server == Server::Apache), "。");
  const Text logSays = ConcatText(traits.title, "的错误日志说");
  switch (found.cause) {
    case LogCause::PortInUse:
      return ConcatText(logSays, "端口", found.port ? Number(found.port) : Text(), "已被别的程序占用",
                        found.address.empty() ? Text() : ConcatText("（地址 ", found.address, "）"), "，", traits.title,
                        "启动不了。请关闭占用端口的程序（或在配置里换一个端口），", again);
    case LogCause::ConfigSyntax:
      return ConcatText(logSays, "配置文件 ", found.file, found.fileLine ? ConcatText(" 第 ", Number(found.fileLine), " 行") : Text(),
                        "有错误", found.extraLine.empty() ? Text() : ConcatText("：", found.extraLine), "。请改正它，", again);
    case LogCause::LogUnopenable:
      return ConcatText(traits.title, "打不开自己的日志文件", found.file.empty() ? Text() : ConcatText(" ", found.file),
                        OsErrorText(found.osError), "：请检查这个目录是否存在、是否只读，", again);
    case LogCause::ModuleLoadFailed:
      return ConcatText("Apache加载不了模块 ", found.file, "：", found.line);
    case LogCause::DataDirMissing:
      return ConcatText(logSays, "找不到数据目录 ", found.file, "：请检查配置里的 datadir，", again);
    case LogCause::SystemTablesMissing:
      return ConcatText(logSays, "系统表不存在，数据目录不完整：请从Vemtra的安装包里重新取出 data 目录，", again);
    case LogCause::UnknownOption:
      return ConcatText(logSays, "配置里有它不认识的选项 ", found.option, "：请在 my.ini 里删掉或改正它，", again);
    case LogCause::InnoDbFileMissing:
      return ConcatText("InnoDB找不到数据文件", found.file.empty() ? Text() : ConcatText(" ", found.file),
                        OsErrorText(found.osError), "：数据目录不完整或被改过。");
    case LogCause::InnoDbFileLocked:
      return ConcatText("InnoDB的数据文件", found.file.empty() ? Text() : ConcatText(" ", found.file),
                        "被另一个程序占用（多半是另一个正在运行的 mysqld）：请关闭它，", again);
    case LogCause::InnoDbOsError:
      return ConcatText("InnoDB读写数据文件", found.file.empty() ? Text() : ConcatText(" ", found.file), "时出错",
                        OsErrorText(found.osError), "。");
    case LogCause::InnoDbCorruption:
      return "InnoDB发现数据文件已损坏：请从备份恢复数据目录。";
    case LogCause::OtherError:
      return ConcatText(traits.title, "的错误日志：", found.line);
  }
  return Text();
}

const char* CauseCode(LogCause cause) {
  switch (cause) {
    case LogCause::PortInUse: return "log-port-in-use";
    case LogCause::ConfigSyntax: return "log-config-syntax";
    case LogCause::LogUnopenable: return "log-unopenable";
    case LogCause::ModuleLoadFailed: return "log-module-load-failed";
    case LogCause::DataDirMissing: return "log-datadir-missing";
    case LogCause::SystemTablesMissing: return "log-system-tables-missing";
    case LogCause::UnknownOption: return "log-unknown-option";
    case LogCause::InnoDbFileMissing: return "log-innodb-file-missing";
    case LogCause::InnoDbFileLocked: return "log-innodb-file-locked";
    case LogCause::InnoDbOsError: return "log-innodb-os-error";
    case LogCause::InnoDbCorruption: return "log-innodb-corruption";
    case LogCause::OtherError: return "log-error";
  }
  return "log-error";
}

}  // namespace

void AddLogFindings(const ServerTraits& traits, const ServerFilesView& view, int64_t since, const WallClock& clock,
                    const FrontState& front, Findings& findings) {
  if (view.errorLog.empty()) return;
  const LogTail tail = ReadLogTail(view.errorLog);
  if (!tail.found || tail.lines.empty()) return;
  const ServerKind kind = traits.server == Server::Apache ? ServerKind::Apache : ServerKind::MySql;
  std::optional<std::vector<Text>> lines;
  if (since > 0) {
    // The start in the log's own clock: Apache writes local time, MySQL's
    // stamps carry their offset.
    lines = LinesSince(tail.lines, kind, AtUtcOffset(LogTimeOfUtcSeconds(since), clock.utcOffsetMinutes));
  }
  if (!lines) lines = LinesOfLastRun(tail.lines, kind, kLastRunLines);
  for (const LogFinding& found : RecogniseLog(*lines, kind)) {
    std::vector<Evidence> evidence{{"log_file", view.errorLog}, {"log_line", EscapeControlCharacters(found.line)}};
    if (!found.extraLine.empty()) evidence.push_back({"log_next_line", EscapeControlCharacters(found.extraLine)});
    AddFinding(findings, traits.subject, found.cause == LogCause::OtherError ? Severity::Warning : Severity::Problem,
                        CauseCode(found.cause), EscapeControlCharacters(CauseSentence(found, traits, front)), evidence);
  }
}
