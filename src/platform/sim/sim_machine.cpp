// The diagnosis's view of the machine, on the simulated platform.
#include "platform/sim/sim_machine.h"

#include <filesystem>
#include <map>
#include <optional>

#include "platform/sim/sim_files.h"
#include "support/machine.h"

namespace sim {

namespace {

struct Machine {
  ListenerTable table{true, {}};
  std::map<uint32_t, Text> programs;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

}  // namespace

void AddTcpListener(uint16_t port, uint32_t processId) { TheMachine().table.listeners.push_back({port, processId}); }

void FailListenerTable() { TheMachine().table.ok = false; }

void SetProcessProgram(uint32_t processId, const Text& program) { TheMachine().programs[processId] = program; }

void ResetMachine() { TheMachine() = Machine(); }

}  // namespace sim

ListenerTable ListeningTcpSockets() {
  const ListenerTable& table = sim::TheMachine().table;
  return table.ok ? table : ListenerTable();
}

Text ProcessProgram(uint32_t processId) {
  auto found = sim::TheMachine().programs.find(processId);
  return found == sim::TheMachine().programs.end() ? Text() : found->second;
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
