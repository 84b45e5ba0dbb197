// Apache's own check of its configuration (httpd -t): what it says when it
// fails, that it could not run, or that it took too long. When it passes,
// the reader's own structural findings yield to it.
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "diagnosis/finding_parts.h"
#include "support/files.h"
#include "support/machine.h"
#include "support/system.h"

namespace {

// How long Apache's own check may take.
constexpr uint32_t kApacheCheckMs = 8000;
constexpr size_t kApacheCheckOutputBytes = 16 * 1024;
constexpr size_t kApacheCheckLinesShown = 5;

std::vector<Text> OutputLines(const Text& output) {
  std::vector<Text> lines;
  size_t start = 0;
  while (start < output.size() && lines.size() < kApacheCheckLinesShown) {
    size_t end = output.find('\n', start);
    if (end == Text::npos) end = output.size();
    Text line = output.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(EscapeControlCharacters(Shortened(line, kLongestQuotedLine)));
    start = end + 1;
  }
  return lines;
}

// Where Apache itself reads on, the reader's structural findings that
// said it would stop are notes: Apache has the last word.
void YieldToApache(Findings& findings) {
  const Text stops = ConcatText("，", TraitsOf(Server::Apache).title, "启动不了。");
  for (Finding& finding : findings) {
    if (finding.code != FindingCode::ApacheConfigError || finding.severity != Severity::Problem) continue;
    Text& message = finding.message;
    if (message.size() >= stops.size() && message.compare(message.size() - stops.size(), stops.size(), stops) == 0) {
      message.erase(message.size() - stops.size());
    }
    finding.severity = Severity::Warning;
    message = ConcatText(WithoutFinalStop(message), "；但Apache自己检查配置时没有报错，它会照常读下去。");
  }
}

}  // namespace

void CheckApacheConfiguration(const ServerFilesView& view, Findings& findings) {
  if (!view.apache || view.program.empty() || !IsFile(view.program)) return;
  const ServerTraits& traits = TraitsOf(Server::Apache);
  const Text commandLine = ConcatText("\"", view.program, "\" -t -d \"", view.directory, "\" -f \"",
                                      view.apache->mainFile, "\"");
  const ProgramRun run = RunCaptured(commandLine, kApacheCheckMs, kApacheCheckOutputBytes);
  if (!run.started) {
    const Text reason = SystemErrorText(run.startError);
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ApacheCheckNotRun,
               ConcatText("Apache检查配置（httpd -t）没能运行（错误 ", Number(run.startError), "）",
                          reason.empty() ? Text("。") : ConcatText("：", reason)),
               {{EvidenceKey::Command, commandLine}, {EvidenceKey::Error, Number(run.startError)}});
    return;
  }
  if (!run.finished) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ApacheCheckSlow,
               ConcatText("Apache检查配置（httpd -t）", Number(kApacheCheckMs / 1000), " 秒内没有结束。"),
               {{EvidenceKey::Command, commandLine}});
    return;
  }
  const std::vector<Text> lines = OutputLines(run.output);
  if (run.exitCode == 0) {
    YieldToApache(findings);
    AddFinding(findings, traits.subject, Severity::Ok, FindingCode::ApacheCheck,
               ConcatText("Apache检查配置（httpd -t）：", lines.empty() ? Text("通过") : lines.front()), {});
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
