#include "diagnosis/diagnosis.h"

#include <string>

#include "diagnosis/finding_parts.h"
#include "svcctl/scm.h"

Text Number(uint64_t value) { return std::to_string(value); }

Text WithoutFinalStop(Text sentence) {
  for (const char* stop : {"。", "."}) {
    const Text end = stop;
    if (sentence.size() >= end.size() && sentence.compare(sentence.size() - end.size(), end.size(), end) == 0) {
      sentence.erase(sentence.size() - end.size());
    }
  }
  return sentence;
}

namespace {

// What the servers' checks read of the machine: one listing of the
// services with their processes and one table of the listeners.
struct MachineView {
  ServiceProcesses processes = ReadServiceProcesses();
  ListenerTable listeners = ListeningTcpSockets();
};

Findings ServerFindings(const Bundle& bundle, Server server, const FrontState& front, const MachineView& machine) {
  const ServerTraits& traits = TraitsOf(server);
  const Text name = traits.ServiceNameIn(bundle);
  Findings findings;
  ServiceFacts facts;
  if (name.empty()) {
    findings.push_back({traits.subject, Severity::Warning, "service-unnamed",
                        ConcatText("还不知道", traits.title, "的服务名（没有认出布局），无法检查服务。"), {}});
  } else {
    facts = ReadServiceFacts(name, machine.processes);
    const Text title = traits.ServiceTitle(name);
    if (!facts.exists) {
      findings.push_back({traits.subject, Severity::Warning, "service-not-registered",
                          ConcatText(title, "还没有安装；", AutoStartAction(front), "安装并启动。"),
                          {{"service", name}}});
    } else if (!facts.readable) {
      findings.push_back({traits.subject, Severity::Warning, "service-unreadable",
                          ConcatText("读不到", title, "的设置和状态（错误 ", Number(scm::LastError()), "）。"),
                          {{"service", name}}});
    } else {
      AddServiceFindings(bundle, traits, name, facts, front, findings);
    }
  }
  AddPortFindings(traits, name, facts, machine.processes, machine.listeners, findings);
  return findings;
}

}  // namespace

Findings DiagnoseRights(const FrontState& front) { return {RightsFinding(front)}; }

Findings DiagnoseBundle(const Bundle& bundle, const FrontState& front) {
  Findings findings;
  AddBundleFindings(bundle, front, findings);
  return findings;
}

Findings DiagnoseServer(const Bundle& bundle, Server server, const FrontState& front) {
  return ServerFindings(bundle, server, front, MachineView());
}

Findings Diagnose(const Bundle& bundle, const FrontState& front) {
  const MachineView machine;
  Findings findings = DiagnoseRights(front);
  for (Findings part : {DiagnoseBundle(bundle, front), ServerFindings(bundle, Server::Apache, front, machine),
                        ServerFindings(bundle, Server::MySql, front, machine)}) {
    findings.insert(findings.end(), part.begin(), part.end());
  }
  return findings;
}
