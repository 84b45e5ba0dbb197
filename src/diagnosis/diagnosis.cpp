#include "diagnosis/diagnosis.h"

#include <algorithm>
#include <string>

#include "diagnosis/finding_parts.h"
#include "support/machine.h"
#include "svcctl/scm.h"
#include "svcctl/service_controller.h"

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

// What the servers' checks read of the machine, once per diagnosis: one
// listing of the services with their processes, one table of the
// listeners, the system's folders and the clock.
struct MachineView {
  ServiceProcesses processes;
  ListenerTable listeners;
  SystemInfo system;
  WallClock clock;
};

MachineView ReadMachineView() {
  return {ServiceController().ListServiceProcesses(), ListeningTcpSockets(), ReadSystemInfo(), ReadWallClock()};
}

bool HasProblem(const Findings& findings) {
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::Problem) return true;
  }
  return false;
}

// Whether the server's own check runs, as the front wants it: whenever the
// server does not run, or only where a start of the registered service
// ended in an error that nothing found so far explains.
bool WantsOwnCheck(const FrontState& front, const ServiceInspection& facts, const Findings& causes) {
  if (!front.ownCheck) return false;
  if (front.ownCheckWhen == OwnCheckWhen::ServerStopped) return true;
  return facts.exists && facts.status.win32ExitCode != 0 && !HasProblem(causes);
}

// Why the server does not run, from its own files, its program and the
// event log: looked for only while it does not run.
Findings CauseFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name, const ServiceInspection& facts,
                       const ServerFilesView& view, const FrontState& front, const MachineView& machine) {
  Findings causes;
  AddProgramFindings(traits, view, facts.exists ? facts.config.binaryPath : Text(), machine.system, front, causes);
  AddConfigFindings(bundle, traits, view, front, false, causes);
  const int64_t lastRecord =
      name.empty() ? 0 : AddEventFindings(traits, name, facts.config.displayName, machine.clock, causes);
  AddLogFindings(traits, view, lastRecord ? lastRecord - kStartLeadSeconds : 0, machine.clock, front, causes);
  // The server checks its configuration itself, when its program can start.
  const bool programFails =
      std::any_of(causes.begin(), causes.end(), [](const Finding& finding) { return finding.Kind().aboutProgram; });
  if (traits.checksOwnConfiguration && !programFails && WantsOwnCheck(front, facts, causes)) {
    front.ownCheck(view, causes);
  }
  return causes;
}

Findings ServerFindings(const Bundle& bundle, Server server, const FrontState& front, const MachineView& machine) {
  const ServerTraits& traits = TraitsOf(server);
  const Text name = traits.ServiceNameIn(bundle);
  Findings findings;
  ServiceInspection facts;
  if (!name.empty()) facts = ServiceController().Inspect(name);
  const ServerFilesView view =
      ReadServerFiles(bundle, traits, facts.readable ? facts.config.binaryPath : Text(), machine.system);
  // Without the manager nothing is known of the service: not whether it
  // is there, nor whether it runs. Nothing is said that would guess it.
  const bool managerAnswered = name.empty() || static_cast<bool>(facts.manager);
  const uint32_t state = facts.readable ? facts.status.currentState : 0;
  const bool settled = managerAnswered && (state == 0 || state == scm::kStopped);
  const Findings causes = settled ? CauseFindings(bundle, traits, name, facts, view, front, machine) : Findings();
  if (!managerAnswered) {
    const Text reason = SystemErrorText(facts.manager.Error());
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ServiceManagerUnreachable,
               ConcatText("问不到服务管理器（错误 ", Number(facts.manager.Error()), reason.empty() ? Text() : "：",
                          WithoutFinalStop(reason), "），不知道", traits.ServiceTitle(name),
                          "是否已安装、是否在运行。"),
               {{EvidenceKey::Service, name}, {EvidenceKey::Error, Number(facts.manager.Error())}});
  } else if (name.empty()) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceUnnamed,
                        ConcatText("还不知道", traits.title, "的服务名（没有认出布局），无法检查服务。"), {});
  } else {
    const Text title = traits.ServiceTitle(name);
    if (!facts.exists) {
      AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceNotRegistered,
                          ConcatText(title, "还没有安装；", AutoStartAction(front), "安装并启动。"),
                          {{EvidenceKey::Service, name}});
    } else if (!facts.readable) {
      AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ServiceUnreadable,
                          ConcatText("读不到", title, "的设置和状态（错误 ", Number(facts.readError), "）。"),
                          {{EvidenceKey::Service, name}});
    } else {
      AddServiceFindings(bundle, traits, name, facts, front, findings);
      AddStateFinding(traits, facts, view.errorLog, HasProblem(causes), findings);
    }
  }
  // A server that runs (or whose state is not known): the files are
  // notes about what it would start with now.
  if (!settled) AddConfigFindings(bundle, traits, view, front, true, findings);
  findings.insert(findings.end(), causes.begin(), causes.end());
  for (uint16_t port : managerAnswered ? view.ports : std::vector<uint16_t>()) {
    AddPortFindings(traits, port, name, facts, machine.processes, machine.listeners, front, findings);
  }
  // The server's own findings first, then those of its ports (a port's
  // finding of the configuration stands among the causes).
  Findings ordered;
  ordered.reserve(findings.size());
  for (const bool own : {true, false}) {
    for (Finding& finding : findings) {
      if ((finding.subject == traits.subject) == own) ordered.push_back(std::move(finding));
    }
  }
  return ordered;
}

}  // namespace

Findings DiagnoseRights(const FrontState& front) { return {RightsFinding(front)}; }

Findings DiagnoseBundle(const Bundle& bundle, const FrontState& front) {
  Findings findings;
  AddBundleFindings(bundle, front, findings);
  return findings;
}

Findings DiagnoseServer(const Bundle& bundle, Server server, const FrontState& front) {
  return ServerFindings(bundle, server, front, ReadMachineView());
}

Findings Diagnose(const Bundle& bundle, const FrontState& front) {
  const MachineView machine = ReadMachineView();
  Findings findings = DiagnoseRights(front);
  for (Finding& finding : DiagnoseBundle(bundle, front)) findings.push_back(std::move(finding));
  for (Server server : kServers) {
    for (Finding& finding : ServerFindings(bundle, server, front, machine)) findings.push_back(std::move(finding));
  }
  return findings;
}

Text AdminAddressOnApachesPort(const Bundle& bundle) {
  const Text address = bundle.AdminAddress();
  if (address.empty()) return address;
  const ServerTraits& traits = TraitsOf(Server::Apache);
  const Text name = traits.ServiceNameIn(bundle);
  const ServiceInspection facts = name.empty() ? ServiceInspection() : ServiceController().Inspect(name);
  const ServerFilesView view =
      ReadServerFiles(bundle, traits, facts.readable ? facts.config.binaryPath : Text(), ReadSystemInfo());
  if (!view.apache) return address;
  const ApacheListen* moved = ListenInsteadOf80(*view.apache);
  return moved ? AddressOnPort(address, moved->port) : address;
}

Text ServerErrorLog(const Bundle& bundle, Server server) {
  const ServerTraits& traits = TraitsOf(server);
  const Text name = traits.ServiceNameIn(bundle);
  const ServiceInspection facts = name.empty() ? ServiceInspection() : ServiceController().Inspect(name);
  return ReadServerFiles(bundle, traits, facts.readable ? facts.config.binaryPath : Text(), ReadSystemInfo()).errorLog;
}
