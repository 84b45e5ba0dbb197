#include "cli/bundle_cli.h"

#include <optional>

#include "bundle/bundle.h"
#include "cli/console_program.h"
#include "cli/ctl_context.h"
#include "diagnosis/advice.h"
#include "svcctl/service_controller.h"

namespace {

using namespace console_commands;

const OptionSpec kWaitOption = {"--wait", true};
const OptionSpec kNoWaitOption = {"--no-wait", false};

// What the options say instead of detection; nothing (after saying why)
// for a malformed option.
std::optional<BundleChoice> ChoiceOf(const Invocation& invocation, Io& io) {
  BundleChoice choice;
  choice.root = invocation.Value(kRoot);
  if (std::optional<Text> generation = invocation.Value("--generation")) {
    if (*generation == GenerationName(Generation::From8) || *generation == "from8") {
      choice.generation = Generation::From8;
    } else if (*generation == GenerationName(Generation::Before8) || *generation == "before8") {
      choice.generation = Generation::Before8;
    } else {
      BadUsage(io, "--generation 只能是 8.0前 或 8.0后: " + *generation);
      return std::nullopt;
    }
  }
  choice.mySqlVersion = invocation.Value("--mysql");
  if (choice.mySqlVersion && choice.mySqlVersion->empty()) {
    BadUsage(io, "--mysql 需要一个版本，如 5.7.26");
    return std::nullopt;
  }
  return choice;
}

// A command's runner with its context: the bundle as the options describe
// it and a service controller.
template <int (*run)(CtlContext&)>
int WithBundle(const Invocation& invocation, Io& io) {
  std::optional<BundleChoice> choice = ChoiceOf(invocation, io);
  if (!choice) return kCliBadUsage;
  const Bundle bundle = DescribeBundle(*choice);
  ServiceController services;
  CtlContext context{services, bundle, *choice, invocation, io};
  return run(context);
}

int RunHelp(const Invocation&, Io& io);

const ConsoleProgram& Program() {
  static const ConsoleProgram program{
      kProgram,
      "在命令行里安装、启动、停止、卸载Vemtra的Apache和MySQL服务，并检查它们为什么没有运行",
      "[选项]",
      {
          {"status", 0, {}, "", "Vemtra目录和两个服务的状态（都在运行时退出代码为0）", WithBundle<RunStatus>},
          {kAutoStart, 0, {kWaitOption, kNoWaitOption}, "[--wait 秒数] [--no-wait]",
           "安装两个服务，设为自动启动并启动它们", WithBundle<RunAutoStart>},
          {"stop", 0, {kWaitOption, kNoWaitOption}, "[--wait 秒数] [--no-wait]", "停止两个服务", WithBundle<RunStop>},
          {kRemove, 0, {{kYes, false}, kWaitOption, kNoWaitOption}, "[--yes] [--wait 秒数] [--no-wait]",
           "停止并卸载两个服务（先询问，--yes 不询问）", WithBundle<RunRemove>},
          {kOpenAdmin, 0, {}, "", "两个服务都在运行时打开phpMyAdmin", WithBundle<RunOpenAdmin>},
          {"doctor", 0, {{"--json", false}}, "[--json]", "检查服务为什么没有运行", WithBundle<RunDoctor>},
          {kRepair, 0, {{kYes, false}, {"--json", false}}, "[--yes] [--json]",
           "修复检查发现的、能确定怎么改的问题（先列出改动并询问，--yes 不询问）", WithBundle<RunRepair>},
          {kUndo, 0, {{kYes, false}}, "[--yes]", "撤销上一次修复（文件从备份还原，服务改回原样）", WithBundle<RunUndo>},
          {"logs", 1, {{"--lines", true}}, "apache|mysql [--lines 行数]", "服务器自己的错误日志：位置和最后几行",
           WithBundle<RunLogs>},
          {"help", 0, {}, "", "本说明", RunHelp},
      },
      {{kRoot, true}, {"--generation", true}, {"--mysql", true}},
      "[--root 目录] [--generation 8.0前|8.0后] [--mysql 版本]",
      "每个命令都可以用这些选项代替自动查找：",
      {
          {"--root 目录", "Vemtra目录"},
          {"--generation 8.0前|8.0后", "布局（也可写 before8 或 from8）"},
          {"--mysql 版本", "只找这个版本的MySQL目录，如 5.5.29"},
      },
      "退出代码: 0 完成（或一切正常）, 1 失败（或发现问题）, 2 用法错误",
      "autostart、stop 和 remove 还可以用：",
      {
          {"--wait 秒数", "最多等待服务的秒数（全部等待合计，默认30）"},
          {"--no-wait", "另一个 vemtra-ctl 正在改动服务时不等它，以1退出"},
      },
  };
  return program;
}

int RunHelp(const Invocation&, Io& io) { return PrintHelp(Program(), io); }

}  // namespace

int RunBundleCli(const std::vector<Text>& args, OutputSink& out, OutputSink& err, LineInput& in) {
  Io io{kProgram, out, err, in};
  return RunConsoleProgram(Program(), args, io);
}
