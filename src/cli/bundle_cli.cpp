#include "cli/bundle_cli.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bundle/bundle.h"
#include "bundle/layout.h"
#include "bundle/service_setup.h"
#include "bundle/status_texts.h"
#include "cli/console_program.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "support/system.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"
#include "svcctl/service_labels.h"

namespace {

const char kProgram[] = "vemtra-ctl";

// How long a command waits for the services to reach the state it asked
// for, unless --wait says otherwise, and how often it looks.
constexpr int32_t kDefaultWaitSeconds = 30;
constexpr int32_t kPollMs = 500;

struct Context {
  ServiceController& services;
  const Bundle& bundle;
  const Invocation& invocation;
  Io& io;
};

const OptionSpec kWaitOption = {"--wait", true};

Text Number(int64_t value) { return std::to_string(value); }

// ---------------------------------------------------------------------------
// The two services

struct ServiceRef {
  const char* title;  // "Apache" or "MySQL"
  Text name;
  Server server;
};

std::vector<ServiceRef> ServicesOf(const Bundle& bundle) {
  std::vector<ServiceRef> refs;
  if (!bundle.apacheServiceName.empty()) refs.push_back({"Apache", bundle.apacheServiceName, Server::Apache});
  refs.push_back({"MySQL", bundle.MySqlServiceName(), Server::MySql});
  return refs;
}

// The state as the window's monitor reads it, in words; "未安装" for a
// service that does not exist.
Text StateWords(ServiceController& services, const Text& name) {
  const int32_t state = services.QueryState(name);
  if (state != 0) return StateLabel(state);
  return services.Exists(name) ? Text("读不到状态") : Text("未安装");
}

// Waits until every service satisfies `done`, saying each change of state;
// false when the time ran out first.
bool WaitFor(Context& context, const std::function<bool(const Text&)>& done, int32_t waitSeconds) {
  std::vector<ServiceRef> refs = ServicesOf(context.bundle);
  std::vector<Text> shown(refs.size());
  const uint32_t started = GetUptime();
  while (true) {
    bool all = true;
    for (size_t i = 0; i < refs.size(); ++i) {
      const Text words = StateWords(context.services, refs[i].name);
      if (words != shown[i]) {
        context.io.out.Line("  " + refs[i].name + "：" + words);
        shown[i] = words;
      }
      all = all && done(refs[i].name);
    }
    if (all) return true;
    if (GetUptime() - started >= static_cast<uint32_t>(waitSeconds) * 1000u) {
      context.io.out.Line("等了 " + Number(waitSeconds) + " 秒仍未完成。");
      return false;
    }
    SleepFor(kPollMs);
  }
}

std::optional<int32_t> WaitSeconds(Context& context) {
  std::optional<Text> text = context.invocation.Value("--wait");
  if (!text) return kDefaultWaitSeconds;
  std::optional<int32_t> seconds = ParseInt(*text);
  if (!seconds || *seconds < 0) {
    BadUsage(context.io, "--wait 需要一个不小于0的整数（秒）: " + *text);
    return std::nullopt;
  }
  return seconds;
}

void PrintProblems(Context& context, Server server) {
  Findings findings = DiagnoseServer(context.bundle, server, FrontState::Console());
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [](const Finding& f) { return f.severity != Severity::Problem; }),
                 findings.end());
  context.io.out.Write(FindingLines(findings, false));
}

// ---------------------------------------------------------------------------
// Progress of the auto-start

class ProgressLines final : public SetupProgress {
 public:
  explicit ProgressLines(OutputSink& out) : out_(out) {}

  void InstallerStarting(const Text& service, const Text& commandLine) override {
    out_.Line("正在运行 " + service + " 的安装程序，等它结束：" + commandLine);
  }
  void InstallerEnded(const Text& service, bool started) override {
    out_.Line(started ? service + " 的安装程序已结束。" : service + " 的安装程序无法运行。");
  }
  void StartRequested(const Text& service, bool accepted) override {
    if (accepted) {
      out_.Line("已请求启动 " + service + "。");
    } else if (scm::LastError() == scm::kErrorServiceAlreadyRunning) {
      out_.Line(service + " 已在启动或运行。");
    } else {
      out_.Line(WithErrorCode("启动 " + service + " 的请求没有被接受", scm::LastError()) + "。");
    }
  }
  void StartTypeChanged(const Text& service, bool accepted) override {
    out_.Line(accepted ? "已把 " + service + " 设为自动启动。"
                       : WithErrorCode("无法把 " + service + " 设为自动启动", scm::LastError()) + "。");
  }

 private:
  OutputSink& out_;
};

// ---------------------------------------------------------------------------
// Commands

// A line of the status: the label padded to one column width (in GBK a
// character's bytes are its display width), then the value.
void Row(OutputSink& out, const Text& label, const Text& value) {
  constexpr size_t kLabelWidth = 12;
  out.Line(label + Text(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ') + value);
}

Text OrNotFound(const Text& value) { return value.empty() ? Text("没有找到") : value; }

void PrintBundle(Context& context) {
  const Bundle& bundle = context.bundle;
  OutputSink& out = context.io.out;
  Row(out, "Vemtra目录", bundle.root.empty() ? Text("没有找到") : bundle.root + "（" + RootOriginText(bundle) + "）");
  Row(out, "布局", bundle.generation == Generation::Unknown ? Text("认不出") : Text(GenerationName(bundle.generation)));
  Row(out, "Apache目录", OrNotFound(bundle.apacheDir));
  Row(out, "MySQL目录", OrNotFound(bundle.mySqlDir));
}


int RunStatus(Context& context) {
  PrintBundle(context);
  for (const ServiceRef& ref : ServicesOf(context.bundle)) {
    Row(context.io.out, Text(ref.title) + "服务", ref.name + "：" + StateWords(context.services, ref.name));
  }
  const Text address = context.bundle.AdminAddress();
  if (!address.empty()) Row(context.io.out, "phpMyAdmin", address);
  return ReadRunningStates(context.services, context.bundle).Both() ? kCliSucceeded : kCliFailed;
}

int RunAutoStart(Context& context) {
  std::optional<int32_t> wait = WaitSeconds(context);
  if (!wait) return kCliBadUsage;
  if (context.bundle.root.empty()) return Fail(context.io, "没有找到Vemtra目录，请用 --root 指定");
  if (context.bundle.generation == Generation::Unknown) {
    return Fail(context.io, context.bundle.root + " 下认不出布局，请用 --generation 指定（8.0前 或 8.0后）");
  }
  PrintBundle(context);
  ProgressLines progress(context.io.out);
  AutoStartOutcome outcome = AutoStartServices(context.services, context.bundle, &progress);
  if (outcome.bothRegistered) context.io.out.Line(kServicesInstalled);
  context.io.out.Line("等待服务运行：");
  if (WaitFor(context, [&](const Text& name) { return IsServiceRunning(context.services, name); }, *wait)) {
    context.io.out.Line(kServicesStarted);
    return kCliSucceeded;
  }
  context.io.out.Line("有服务没有运行，原因：");
  for (const ServiceRef& ref : ServicesOf(context.bundle)) {
    if (!IsServiceRunning(context.services, ref.name)) PrintProblems(context, ref.server);
  }
  context.io.out.Line("（运行 " + Text(context.io.program) + " doctor 查看全部检查结果）");
  return kCliFailed;
}

int RunStop(Context& context) {
  std::optional<int32_t> wait = WaitSeconds(context);
  if (!wait) return kCliBadUsage;
  for (const ServiceRef& ref : ServicesOf(context.bundle)) {
    if (!IsServiceRunning(context.services, ref.name)) continue;
    const bool accepted = context.services.Stop(ref.name);
    context.io.out.Line(accepted ? "已请求停止 " + ref.name + "。"
                                 : WithErrorCode("停止 " + ref.name + " 的请求没有被接受", scm::LastError()) + "。");
  }
  auto stopped = [&](const Text& name) {
    const int32_t state = context.services.QueryState(name);
    return state == static_cast<int32_t>(scm::kStopped) || (state == 0 && !context.services.Exists(name));
  };
  if (!WaitFor(context, stopped, *wait)) return Fail(context.io, "有服务没有停止");
  context.io.out.Line(kServicesStopped);
  return kCliSucceeded;
}

bool Confirmed(Context& context) {
  context.io.out.Write(Text(kRemovalQuestion) + "？(y/N) ");
  context.io.out.Flush();
  std::optional<Text> answer = context.io.in.ReadLine();
  if (answer && !context.io.in.Echoes()) context.io.out.Line();
  if (!answer) return false;
  const Text upper = ToUpper(*answer);
  return upper == "Y" || upper == "YES" || *answer == "是";
}

int RunRemove(Context& context) {
  std::optional<int32_t> wait = WaitSeconds(context);
  if (!wait) return kCliBadUsage;
  if (!context.invocation.Has("--yes") && !Confirmed(context)) {
    context.io.out.Line("已取消，没有改动任何服务。");
    return kCliFailed;
  }
  const Bundle& bundle = context.bundle;
  RemovalOutcome outcome = RemoveServices(context.services, bundle);
  if (!outcome.apacheGone || !outcome.mySqlGone) {
    context.io.out.Line("已请求停止并删除；服务停止后才会被移除：");
  }
  if (!WaitFor(context, [&](const Text& name) { return !context.services.Exists(name); }, *wait)) {
    return Fail(context.io, "有服务仍未移除（已标记为删除，停止后才会消失）");
  }
  context.io.out.Line(kServicesRemoved);
  return kCliSucceeded;
}

int RunOpenAdmin(Context& context) {
  if (context.bundle.AdminAddress().empty()) return Fail(context.io, "认不出布局，不知道phpMyAdmin的网址");
  const Text address = AdminAddressToOpen(context.bundle, ReadRunningStates(context.services, context.bundle));
  if (address.empty()) {
    return Fail(context.io,
                "Apache和MySQL没有都在运行，phpMyAdmin打不开（先运行 " + Text(context.io.program) + " autostart）");
  }
  OpenUrl(address);
  context.io.out.Line("已打开 " + address);
  return kCliSucceeded;
}

int RunDoctor(Context& context) {
  const Findings findings = Diagnose(context.bundle, FrontState::Console());
  if (context.invocation.Has("--json")) {
    context.io.out.Write(FindingsJson(context.bundle, findings));
  } else {
    std::optional<Subject> shown;
    for (const Finding& finding : findings) {
      if (finding.subject != shown) {
        context.io.out.Line(Text(shown ? "\n" : "") + "== " + SubjectLabel(finding.subject) + " ==");
        shown = finding.subject;
      }
      // The evidence of what is well is in its sentence already.
      context.io.out.Write(FindingLines({finding}, finding.severity != Severity::Ok));
    }
    int problems = 0;
    int warnings = 0;
    for (const Finding& finding : findings) {
      problems += finding.severity == Severity::Problem;
      warnings += finding.severity == Severity::Warning;
    }
    context.io.out.Line("\n共 " + Number(problems) + " 个问题，" + Number(warnings) + " 处需要注意。");
  }
  return WorstOf(findings) == Severity::Problem ? kCliFailed : kCliSucceeded;
}

// The bundle as the options describe it; nothing (after saying why) for a
// malformed option.
std::optional<Bundle> BundleOf(const Invocation& invocation, Io& io) {
  BundleChoice choice;
  choice.root = invocation.Value("--root");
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
  return DescribeBundle(choice);
}

// A command's runner with its context: the bundle as the options describe
// it and a service controller.
template <int (*run)(Context&)>
int WithBundle(const Invocation& invocation, Io& io) {
  std::optional<Bundle> bundle = BundleOf(invocation, io);
  if (!bundle) return kCliBadUsage;
  ServiceController services;
  Context context{services, *bundle, invocation, io};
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
          {"autostart", 0, {kWaitOption}, "[--wait 秒数]", "安装、设为自动并启动两个服务（同“自启”按钮）",
           WithBundle<RunAutoStart>},
          {"stop", 0, {kWaitOption}, "[--wait 秒数]", "停止两个服务", WithBundle<RunStop>},
          {"remove", 0, {{"--yes", false}, kWaitOption}, "[--yes] [--wait 秒数]", "停止并卸载两个服务（同“卸载”按钮）",
           WithBundle<RunRemove>},
          {"open-admin", 0, {}, "", "两个服务都在运行时打开phpMyAdmin", WithBundle<RunOpenAdmin>},
          {"doctor", 0, {{"--json", false}}, "[--json]", "检查服务为什么没有运行", WithBundle<RunDoctor>},
          {"help", 0, {}, "", "本说明", RunHelp},
      },
      {{"--root", true}, {"--generation", true}, {"--mysql", true}},
      "[--root 目录] [--generation 8.0前|8.0后] [--mysql 版本]",
      "每个命令都可以用这些选项代替自动查找：",
      {
          {"--root 目录", "Vemtra目录"},
          {"--generation 8.0前|8.0后", "布局（也可写 before8 或 from8）"},
          {"--mysql 版本", "只找这个版本的MySQL目录，如 5.5.29"},
      },
      "退出代码: 0 完成（或一切正常）, 1 失败（或发现问题）, 2 用法错误",
  };
  return program;
}

int RunHelp(const Invocation&, Io& io) { return PrintHelp(Program(), io); }

}  // namespace

int RunBundleCli(const std::vector<Text>& args, OutputSink& out, OutputSink& err, LineInput& in) {
  Io io{kProgram, out, err, in};
  return RunConsoleProgram(Program(), args, io);
}
