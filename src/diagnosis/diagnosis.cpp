#include "diagnosis/diagnosis.h"

#include <algorithm>
#include <string>

#include "diagnosis/finding_parts.h"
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

// What the servers' checks read of the machine: one listing of the
// services with their processes and one table of the listeners.
struct MachineView {
  ServiceProcesses processes = ServiceController().ListServiceProcesses();
  ListenerTable listeners = ListeningTcpSockets();
  SystemInfo system = ReadSystemInfo();
  WallClock clock = ReadWallClock();
};

// A start that failed leaves its traces for a while; the records of the
// service manager are a little later than the server's own lines.
constexpr int64_t kStartLeadSeconds = 60;

bool HasProblem(const Findings& findings) {
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::Problem) return true;
  }
  return false;
}

// Whether Apache's own check runs: on the console whenever Apache does not
// run; in the window, which works its tooltips out while the mouse rests,
// only where a start of the registered service ended in an error that
// nothing found so far explains.
bool WantsApacheCheck(const FrontState& front, const ServiceInspection& facts, const Findings& causes) {
  if (!front.apacheCheck) return false;
  if (front.front == Front::Console) return true;
  return facts.exists && facts.status.win32ExitCode != 0 && !HasProblem(causes);
}

// Why the server does not run, from its own files, its program and the
// event log: looked for only while it does not run.
Findings CauseFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name, const ServiceInspection& facts,
                       const ServerFilesView& view, const FrontState& front, const MachineView& machine) {
  Findings causes;
  AddProgramFindings(traits, view, facts.exists ? facts.config.binaryPath : Text(), machine.system, front, causes);
  AddConfigFindings(bundle, traits, view, front, causes);
  const int64_t lastRecord = name.empty() ? 0 : AddEventFindings(traits, name, facts.config.displayName, causes);
  AddLogFindings(traits, view, lastRecord ? lastRecord - kStartLeadSeconds : 0, machine.clock, front, causes);
  // Apache checks its configuration itself, when its program can start.
  const bool programFails = std::any_of(causes.begin(), causes.end(), [](const Finding& finding) {
    return CompareText(Text(finding.code).substr(0, 8), "program-") == 0;
  });
  if (traits.server == Server::Apache && !programFails && WantsApacheCheck(front, facts, causes)) {
    front.apacheCheck(view, causes);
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
  const uint32_t state = facts.readable ? facts.status.currentState : 0;
  const bool settled = state == 0 || state == scm::kStopped;
  const Findings causes = settled ? CauseFindings(bundle, traits, name, facts, view, front, machine) : Findings();
  if (name.empty()) {
    AddFinding(findings, traits.subject, Severity::Warning, "service-unnamed",
                        ConcatText("还不知道", traits.title, "的服务名（没有认出布局），无法检查服务。"), {});
  } else {
    const Text title = traits.ServiceTitle(name);
    if (!facts.exists) {
      AddFinding(findings, traits.subject, Severity::Warning, "service-not-registered",
                          ConcatText(title, "还没有安装；", AutoStartAction(front), "安装并启动。"),
                          {{"service", name}});
    } else if (!facts.readable) {
      AddFinding(findings, traits.subject, Severity::Warning, "service-unreadable",
                          ConcatText("读不到", title, "的设置和状态（错误 ", Number(facts.readError), "）。"),
                          {{"service", name}});
    } else {
      AddServiceFindings(bundle, traits, name, facts, front, findings);
      AddStateFinding(traits, facts, view.errorLog, HasProblem(causes), findings);
    }
  }
  if (!settled) AddConfigFindings(bundle, traits, view, front, findings);  // what a running server was started with
  findings.insert(findings.end(), causes.begin(), causes.end());
  for (uint16_t port : view.ports) {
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

Text ServerErrorLog(const Bundle& bundle, Server server) {
  const ServerTraits& traits = TraitsOf(server);
  const Text name = traits.ServiceNameIn(bundle);
  const ServiceInspection facts = name.empty() ? ServiceInspection() : ServiceController().Inspect(name);
  return ReadServerFiles(bundle, traits, facts.readable ? facts.config.binaryPath : Text(), ReadSystemInfo()).errorLog;
}
