// vemtra-ctl logs apache|mysql [--lines N]: where a server's error log is
// and its last lines.
#include <string>

#include "cli/ctl_context.h"
#include "diagnosis/diagnosis.h"
#include "servers/error_log.h"
#include "support/machine.h"

namespace {

constexpr int32_t kDefaultLines = 20;
constexpr int32_t kMostLines = 10000;

}  // namespace

int RunLogs(CtlContext& context) {
  const Text& which = context.invocation.positionals[0];
  const ServerTraits* traits = nullptr;
  for (Server server : kServers) {
    if (which == TraitsOf(server).key) traits = &TraitsOf(server);
  }
  if (!traits) return BadUsage(context.io, "要看哪个日志：apache 或 mysql: " + which);
  int32_t lines = kDefaultLines;
  if (std::optional<Text> text = context.invocation.Value("--lines")) {
    const std::optional<int32_t> count = ParseInt(*text);
    if (!count || *count < 0 || *count > kMostLines) {
      return BadUsage(context.io, "--lines 需要一个 0 到 " + std::to_string(kMostLines) + " 的整数: " + *text);
    }
    lines = *count;
  }
  const Text title = traits->title;
  const Text path = ServerErrorLog(context.bundle, traits->server);
  if (path.empty()) {
    return Fail(context.io, "不知道" + title + "的日志在哪里（没有找到" + title + "目录，请用 --root 指定Vemtra目录）");
  }
  const LogTail tail = ReadLogTail(path);
  if (!tail.found && tail.readError != 0) {
    return Fail(context.io, WithErrorCode(title + "的日志文件 " + path + " 在，但读不了：" +
                                              (tail.readError == 32 ? Text("另一个程序打开了它，不让别的程序读")
                                                                    : SystemErrorText(tail.readError)),
                                          tail.readError));
  }
  if (!tail.found) return Fail(context.io, "没有找到" + title + "的日志文件 " + path);
  context.io.out.Line(title + "的日志：" + path + "（" + std::to_string(tail.size) + " 字节）");
  const size_t shown = std::min(tail.lines.size(), static_cast<size_t>(lines));
  if (shown < tail.lines.size() || tail.cut) context.io.out.Line("……（最后 " + std::to_string(shown) + " 行）");
  for (size_t i = tail.lines.size() - shown; i < tail.lines.size(); ++i) {
    context.io.out.Line(EscapeControlCharacters(AnsiFromUtf8(tail.lines[i])));
  }
  return kCliSucceeded;
}
