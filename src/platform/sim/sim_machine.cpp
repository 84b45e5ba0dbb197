// The diagnosis's view of the machine, on the simulated platform.
#include "platform/sim/sim_machine.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_files.h"
#include "support/machine.h"
#include "support/processes.h"

namespace sim {

namespace {

SystemInfo DefaultSystemInfo() {
  SystemInfo info;
  info.windowsFolder = "C:\\Windows";
  info.systemFolder = "C:\\Windows\\system32";
  info.system32BitFolder = "C:\\Windows\\SysWOW64";
  info.windowsIs64Bit = true;
  info.computerName = "VEMTRA-PC";
  return info;
}

struct Machine {
  ListenerTable table{true, {}};
  // Listeners that are there only while their condition holds (a service's
  // process listens while the service runs), by port and process.
  std::vector<std::pair<TcpListener, std::function<bool()>>> conditional;
  std::map<uint32_t, Text> programs;
  std::map<uint32_t, uint32_t> refusalsToEnd;  // process -> error
  SystemInfo system = DefaultSystemInfo();
  std::map<Text, Text> environment;  // by upper-cased name
  std::vector<EventRecord> systemLog;
  std::vector<EventRecord> applicationLog;
  int64_t utcSecondsAtBoot = 1'800'000'000 - 1'000'000 / 1000;
  int32_t utcOffsetMinutes = 480;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

}  // namespace

void AddTcpListener(uint16_t port, uint32_t processId) { TheMachine().table.listeners.push_back({port, processId}); }

void AddTcpListenerWhile(uint16_t port, uint32_t processId, std::function<bool()> holds) {
  TheMachine().conditional.push_back({{port, processId}, std::move(holds)});
}

void FailListenerTable() { TheMachine().table.ok = false; }

void SetProcessProgram(uint32_t processId, const Text& program) { TheMachine().programs[processId] = program; }

void RefuseToEnd(uint32_t processId, uint32_t error) { TheMachine().refusalsToEnd[processId] = error; }

void SetSystemInfo(const SystemInfo& info) { TheMachine().system = info; }

void SetEnvironmentVariable(const Text& name, const Text& value) { TheMachine().environment[ToUpper(name)] = value; }

void AddEvent(EventLogName log, const EventRecord& record) {
  (log == EventLogName::System ? TheMachine().systemLog : TheMachine().applicationLog).push_back(record);
}

void SetWallClock(int64_t utcSecondsAtBoot, int32_t utcOffsetMinutes) {
  TheMachine().utcSecondsAtBoot = utcSecondsAtBoot;
  TheMachine().utcOffsetMinutes = utcOffsetMinutes;
}

void ResetMachine() { TheMachine() = Machine(); }

}  // namespace sim

ListenerTable ListeningTcpSockets() {
  const sim::Machine& machine = sim::TheMachine();
  if (!machine.table.ok) return ListenerTable();
  ListenerTable table = machine.table;
  for (const auto& [listener, holds] : machine.conditional) {
    if (holds()) table.listeners.push_back(listener);
  }
  return table;
}

Text ProcessProgram(uint32_t processId) {
  auto found = sim::TheMachine().programs.find(processId);
  return found == sim::TheMachine().programs.end() ? Text() : found->second;
}

std::vector<RunningProcess> RunningProcesses() {
  const sim::Machine& machine = sim::TheMachine();
  std::map<uint32_t, Text> running = machine.programs;
  for (const TcpListener& listener : machine.table.listeners) {
    if (listener.processId != 0) running.emplace(listener.processId, Text());
  }
  std::vector<RunningProcess> processes;
  for (const auto& [id, program] : running) processes.push_back({id, program});
  return processes;
}

CallResult EndProcess(uint32_t id, uint32_t /*waitMs*/) {
  constexpr uint32_t kInvalidParameter = 87;  // what opening an id that runs no process gives
  sim::Machine& machine = sim::TheMachine();
  std::vector<TcpListener>& listeners = machine.table.listeners;
  const bool listens = std::any_of(listeners.begin(), listeners.end(),
                                   [id](const TcpListener& listener) { return listener.processId == id; });
  if (id == 0 || (!machine.programs.count(id) && !listens)) return CallResult::Failure(kInvalidParameter);
  if (auto refusal = machine.refusalsToEnd.find(id); refusal != machine.refusalsToEnd.end()) {
    return CallResult::Failure(refusal->second);
  }
  machine.programs.erase(id);
  std::erase_if(listeners, [id](const TcpListener& listener) { return listener.processId == id; });
  return CallResult();
}

Text SystemErrorText(uint32_t code) {
  // The texts of the codes the simulated manager and services give, as a
  // Chinese Windows words them.
  static const std::map<uint32_t, const char*> kTexts = {
      {2, "系统找不到指定的文件。"},
      {5, "拒绝访问。"},
      {1053, "服务没有及时响应启动或控制请求。"},
      {1066, "服务已返回特定的服务错误码。"},
      {1067, "进程意外终止。"},
      {1072, "指定的服务已标记为删除。"},
      {1077, "自上次启动以来，尚未尝试引导服务。"},
  };
  auto found = kTexts.find(code);
  return found == kTexts.end() ? Text() : Text(found->second);
}

std::u16string ToUtf16(const Text& ansi) { return sim::GbkToUtf16(ansi); }

Text AnsiFromUtf8(const Text& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return text;
  try {
    return sim::Utf8ToGbk(text);
  } catch (const std::runtime_error&) {
    return text;  // no valid UTF-8, or a character GBK lacks: as it was
  }
}

std::optional<Text> AnsiFromUtf8Exactly(std::string_view utf8) {
  try {
    return sim::Utf8ToGbk(Text(utf8));
  } catch (const std::runtime_error&) {
    return std::nullopt;  // no valid UTF-8, or a character GBK lacks
  }
}

SystemInfo ReadSystemInfo() { return sim::TheMachine().system; }

std::optional<Text> EnvironmentVariable(const Text& name) {
  auto found = sim::TheMachine().environment.find(ToUpper(name));
  if (found == sim::TheMachine().environment.end()) return std::nullopt;
  return found->second;
}

Text ExpandEnvironment(const Text& text) {
  Text expanded;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('%', at);
    const size_t close = open == Text::npos ? Text::npos : text.find('%', open + 1);
    if (close == Text::npos) break;
    expanded += text.substr(at, open - at);
    const std::optional<Text> value = EnvironmentVariable(text.substr(open + 1, close - open - 1));
    if (value) {
      expanded += *value;
      at = close + 1;
    } else {
      // An undefined name stays, and its closing % may open the next one.
      expanded += text.substr(open, close - open);
      at = close;
    }
  }
  return expanded + text.substr(at);
}

std::vector<EventRecord> RecentEvents(EventLogName log, size_t maxRecords) {
  const std::vector<EventRecord>& records =
      log == EventLogName::System ? sim::TheMachine().systemLog : sim::TheMachine().applicationLog;
  std::vector<EventRecord> newestFirst(records.rbegin(), records.rend());
  if (newestFirst.size() > maxRecords) newestFirst.resize(maxRecords);
  return newestFirst;
}

WallClock ReadWallClock() {
  const sim::Machine& machine = sim::TheMachine();
  return {machine.utcSecondsAtBoot + static_cast<int64_t>(sim::Now() / 1000), machine.utcOffsetMinutes};
}
