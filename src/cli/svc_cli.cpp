#include "cli/svc_cli.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "cli/console_program.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"

namespace {

using Runner = int (*)(ServiceController&, const Invocation&, Io&);

// A command's runner with the service controller it works through.
template <Runner run>
int WithServices(const Invocation& invocation, Io& io) {
  ServiceController services;
  return run(services, invocation, io);
}

// ---------------------------------------------------------------------------
// Output

// Columns padded to the widest cell; in GBK a character's bytes are its
// display width, so byte counts line them up. Control characters in a cell
// are shown escaped, so that every row stays one line; a line ends with
// its last non-blank cell.
void PrintTable(OutputSink& out, const std::vector<std::vector<Text>>& rows) {
  std::vector<std::vector<Text>> cells;
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    std::vector<Text>& escaped = cells.emplace_back();
    for (const Text& cell : row) escaped.push_back(EscapeControlCharacters(cell));
    widths.resize(std::max(widths.size(), row.size()));
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], escaped[i].size());
  }
  for (const auto& row : cells) {
    Text line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += Text(widths[i] - row[i].size() + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out.Line(line);
  }
}

// A failure of a platform call, with the code of that call.
int FailWithCode(Io& io, const Text& message, const CallResult& failure) {
  return Fail(io, WithErrorCode(message, failure.Error()));
}

// ---------------------------------------------------------------------------
// Arguments

// The state filter of --active, --inactive or --all, the last one given;
// all services when none is.
int32_t StateFilter(const Invocation& invocation) {
  int32_t filter = scm::kStateAll;
  for (const auto& [option, value] : invocation.options) {
    if (option == "--active") filter = scm::kStateActive;
    if (option == "--inactive") filter = scm::kStateInactive;
    if (option == "--all") filter = scm::kStateAll;
  }
  return filter;
}

// An integer option; false (after saying why) when it is given malformed.
bool IntOption(const Invocation& invocation, std::string_view option, std::optional<int32_t>& value, Io& io) {
  std::optional<Text> text = invocation.Value(option);
  if (!text) return true;
  value = ParseInt(*text);
  if (!value) BadUsage(io, Text(option) + " 需要一个整数: " + *text);
  return value.has_value();
}

// ---------------------------------------------------------------------------
// Commands

int RunList(ServiceController& services, const Invocation& invocation, Io& io) {
  const int32_t filter = StateFilter(invocation);
  std::vector<std::vector<Text>> rows;
  int32_t count = 0;
  CallResult listed;
  if (invocation.Has("--pid")) {
    std::vector<ServiceRecordEx> records;
    count = services.EnumerateServicesEx(filter, records, &listed);
    rows.push_back({"服务名", "状态", "启动类型", "登录账户", "进程ID", "显示名称"});
    for (const ServiceRecordEx& r : records) {
      rows.push_back({r.Name, r.StateText, r.StartTypeText, r.AccountText, std::to_string(r.ProcessId), r.DisplayName});
    }
  } else {
    std::vector<ServiceRecord> records;
    count = services.EnumerateServices(filter, records, &listed);
    rows.push_back({"服务名", "状态", "启动类型", "登录账户", "显示名称"});
    for (const ServiceRecord& r : records) {
      rows.push_back({r.Name, r.StateText, r.StartTypeText, r.AccountText, r.DisplayName});
    }
  }
  if (!listed) return FailWithCode(io, "没有列出任何服务", listed);
  if (count == 0) return Fail(io, "没有列出任何服务");
  PrintTable(io.out, rows);
  io.out.Line("共 " + std::to_string(count) + " 个服务");
  return kCliSucceeded;
}

int RunCount(ServiceController& services, const Invocation& invocation, Io& io) {
  CallResult listed;
  int32_t count = services.CountServices(StateFilter(invocation), &listed);
  if (!listed) return FailWithCode(io, "没有数到任何服务", listed);
  if (count == 0) return Fail(io, "没有数到任何服务");
  io.out.Line(std::to_string(count));
  return kCliSucceeded;
}

// The key name of the service that the manager finds under `name` when
// letter case is ignored, if it is written differently; otherwise empty.
Text KeyNameInOtherCase(ServiceController& services, const Text& name) {
  Text keyName = services.GetKeyName(services.GetDisplayName(name));
  if (keyName.empty() || keyName == name || ToUpper(keyName) != ToUpper(name)) return Text();
  return keyName;
}

int RunShow(ServiceController& services, const Invocation& invocation, Io& io) {
  const Text& name = invocation.positionals[0];
  ServiceRecordEx record;
  CallResult listed;
  services.FindServiceRecord(name, scm::kStateAll, record, &listed);
  if (!listed) return FailWithCode(io, "读不到服务列表，无法查看 " + name, listed);
  if (record.Name.empty()) {
    Text sameButCase = KeyNameInOtherCase(services, name);
    if (!sameButCase.empty()) return Fail(io, "找不到服务 " + name + " (服务名区分大小写, 是否要找 " + sameButCase + "?)");
    return Fail(io, "找不到服务 " + name + " (服务名区分大小写)");
  }
  PrintTable(io.out, {
                         {"服务名", record.Name},
                         {"显示名称", record.DisplayName},
                         {"描述", record.Description},
                         {"进程ID", std::to_string(record.ProcessId)},
                         {"程序路径", record.BinaryPath},
                         {"启动类型", record.StartTypeText},
                         {"状态", record.StateText},
                         {"登录账户", record.AccountText},
                         {"服务类型", std::to_string(services.GetServiceType(name))},
                         {"启动类型代码", std::to_string(services.GetStartTypeCode(name))},
                     });
  return kCliSucceeded;
}

int RunDeps(ServiceController& services, const Invocation& invocation, Io& io) {
  const Text& name = invocation.positionals[0];
  if (CallResult found = services.Exists(name); !found) return FailWithCode(io, "找不到服务 " + name, found);
  std::vector<ServiceRecord> records;
  if (services.EnumerateDependents(name, records) == 0) {
    io.out.Line("没有依赖 " + name + " 的服务");
    return kCliSucceeded;
  }
  std::vector<std::vector<Text>> rows = {{"服务名", "状态", "启动类型", "显示名称"}};
  for (const ServiceRecord& r : records) rows.push_back({r.Name, r.StateText, r.StartTypeText, r.DisplayName});
  PrintTable(io.out, rows);
  return kCliSucceeded;
}

int RunKeyName(ServiceController& services, const Invocation& invocation, Io& io) {
  CallResult why;
  Text keyName = services.GetKeyName(invocation.positionals[0], &why);
  if (keyName.empty()) return FailWithCode(io, "找不到显示名称为 " + invocation.positionals[0] + " 的服务", why);
  io.out.Line(keyName);
  return kCliSucceeded;
}

int RunState(ServiceController& services, const Invocation& invocation, Io& io) {
  const Text& name = invocation.positionals[0];
  CallResult why;
  int32_t state = services.QueryState(name, &why);
  if (state == 0) return FailWithCode(io, "读不到 " + name + " 的状态", why);
  io.out.Line(services.StateName(state) + " (" + std::to_string(state) + ")");
  return kCliSucceeded;
}

// A request to one service: the library's result is the outcome.
template <CallResult (ServiceController::*Operation)(const Text&)>
int RunRequest(ServiceController& services, const Invocation& invocation, Io& io, const char* verb) {
  const Text& name = invocation.positionals[0];
  const CallResult done = (services.*Operation)(name);
  if (!done) return FailWithCode(io, Text(verb) + " " + name + " 失败", done);
  io.out.Line(verb + Text("请求已接受: ") + name);
  return kCliSucceeded;
}

int RunStart(ServiceController& s, const Invocation& i, Io& io) {
  return RunRequest<&ServiceController::Start>(s, i, io, "启动");
}
int RunStop(ServiceController& s, const Invocation& i, Io& io) {
  return RunRequest<&ServiceController::Stop>(s, i, io, "停止");
}
int RunPause(ServiceController& s, const Invocation& i, Io& io) {
  return RunRequest<&ServiceController::Pause>(s, i, io, "暂停");
}
int RunResume(ServiceController& s, const Invocation& i, Io& io) {
  return RunRequest<&ServiceController::Resume>(s, i, io, "继续");
}
int RunRestart(ServiceController& s, const Invocation& i, Io& io) {
  return RunRequest<&ServiceController::Restart>(s, i, io, "重启");
}
int RunDelete(ServiceController& s, const Invocation& i, Io& io) {
  return RunRequest<&ServiceController::Delete>(s, i, io, "删除");
}

int RunCreate(ServiceController& services, const Invocation& invocation, Io& io) {
  std::optional<int32_t> serviceType;
  std::optional<int32_t> startType;
  if (!IntOption(invocation, "--type", serviceType, io) || !IntOption(invocation, "--start", startType, io)) {
    return kCliBadUsage;
  }
  Text dependencies = invocation.Value("--depend").value_or(Text());
  std::replace(dependencies.begin(), dependencies.end(), ',', '\0');
  const Text& name = invocation.positionals[0];
  const CallResult created =
      services.Create(name, invocation.positionals[1], invocation.positionals[2],
                      invocation.Value("--description").value_or(Text()), invocation.Has("--interactive"), serviceType,
                      startType, dependencies, invocation.Value("--account").value_or(Text()),
                      invocation.Value("--password").value_or(Text()));
  if (!created) return FailWithCode(io, "创建 " + name + " 失败", created);
  io.out.Line("已创建服务: " + name);
  return kCliSucceeded;
}

int RunSet(ServiceController& services, const Invocation& invocation, Io& io) {
  const Text& name = invocation.positionals[0];
  std::optional<int32_t> startType;
  if (!IntOption(invocation, "--start-type", startType, io)) return kCliBadUsage;
  std::optional<Text> description = invocation.Value("--description");
  std::optional<Text> binaryPath = invocation.Value("--binary-path");
  if (!startType && !description && !binaryPath) return BadUsage(io, "没有给出要修改的设置");
  if (startType) {
    const CallResult changed = services.SetStartType(name, *startType);
    if (!changed) return FailWithCode(io, "修改 " + name + " 的启动类型失败", changed);
  }
  if (description) {
    const CallResult changed = services.SetDescription(name, *description);
    if (!changed) return FailWithCode(io, "修改 " + name + " 的描述失败", changed);
  }
  if (binaryPath) {
    const CallResult changed = services.SetBinaryPath(name, *binaryPath);
    if (!changed) return FailWithCode(io, "修改 " + name + " 的程序路径失败", changed);
  }
  io.out.Line("已修改服务: " + name);
  return kCliSucceeded;
}

int RunStopDependents(ServiceController& services, const Invocation& invocation, Io& io) {
  const Text& name = invocation.positionals[0];
  if (CallResult found = services.Exists(name); !found) return FailWithCode(io, "找不到服务 " + name, found);
  if (CallResult stopped = services.StopDependents(name); !stopped) {
    return FailWithCode(io, "没有停下所有依赖 " + name + " 的服务", stopped);
  }
  io.out.Line("已停止依赖 " + name + " 的服务");
  return kCliSucceeded;
}

int RunHelp(const Invocation&, Io& io);

const OptionSpec kFilterOptions[] = {{"--active", false}, {"--inactive", false}, {"--all", false}};

const ConsoleProgram& Program() {
  static const ConsoleProgram program{
      "vemtra-svc",
      "以 sc.exe 的方式查看和控制 Windows 服务",
      "[参数]",
      {
      {"list", 0, {kFilterOptions[0], kFilterOptions[1], kFilterOptions[2], {"--pid", false}},
       "[--active|--inactive|--all] [--pid]", "列出服务(默认全部)", WithServices<RunList>},
      {"count", 0, {kFilterOptions[0], kFilterOptions[1], kFilterOptions[2]}, "[--active|--inactive|--all]",
       "服务个数", WithServices<RunCount>},
      {"show", 1, {}, "服务名", "服务的全部信息", WithServices<RunShow>},
      {"deps", 1, {}, "服务名", "依赖该服务的服务", WithServices<RunDeps>},
      {"keyname", 1, {}, "显示名称", "显示名称对应的服务名", WithServices<RunKeyName>},
      {"state", 1, {}, "服务名", "服务状态", WithServices<RunState>},
      {"start", 1, {}, "服务名", "启动服务", WithServices<RunStart>},
      {"stop", 1, {}, "服务名", "停止服务", WithServices<RunStop>},
      {"pause", 1, {}, "服务名", "暂停服务", WithServices<RunPause>},
      {"resume", 1, {}, "服务名", "继续已暂停的服务", WithServices<RunResume>},
      {"restart", 1, {}, "服务名", "停止后再启动服务", WithServices<RunRestart>},
      {"delete", 1, {}, "服务名", "删除服务(停止后消失)", WithServices<RunDelete>},
      {"create", 3,
       {{"--description", true},
        {"--interactive", false},
        {"--type", true},
        {"--start", true},
        {"--depend", true},
        {"--account", true},
        {"--password", true}},
       "服务名 显示名称 程序路径 [--description 描述] [--interactive] [--type N] [--start N] "
       "[--depend 甲,乙] [--account 账户] [--password 密码]",
       "创建服务", WithServices<RunCreate>},
      {"set", 1, {{"--start-type", true}, {"--description", true}, {"--binary-path", true}},
       "服务名 --start-type N | --description 描述 | --binary-path 路径", "修改服务设置", WithServices<RunSet>},
      {"stop-dependents", 1, {}, "服务名", "停止依赖该服务的服务", WithServices<RunStopDependents>},
      {"help", 0, {}, "", "本说明", RunHelp},
      },
      {},
      "",
      nullptr,
      {},
      "退出代码: 0 成功, 1 操作失败, 2 用法错误",
  };
  return program;
}

int RunHelp(const Invocation&, Io& io) { return PrintHelp(Program(), io); }

}  // namespace

int RunServiceCli(const std::vector<Text>& args, OutputSink& out, OutputSink& err) {
  TextInput noInput;
  Io io{"vemtra-svc", out, err, noInput};
  return RunConsoleProgram(Program(), args, io);
}
