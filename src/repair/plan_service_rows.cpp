// The repairs that change services and processes: the bundle's own
// service's start type and registration, the services of other programs
// that hold a port, and this bundle's server running outside its service.
#include <string>

#include "bundle/service_setup.h"
#include "repair/plan_rows.h"
#include "support/processes.h"
#include "svcctl/scm.h"

namespace {

// The Windows services that serve HTTP through the system's driver
// (http.sys, process 4), which then holds port 80 for them.
constexpr const char* kHttpServices[] = {
    "W3SVC",                        // World Wide Web Publishing Service (IIS)
    "WAS",                          // Windows Process Activation Service
    "MsDepSvc",                     // Web Deployment Agent Service
    "WMSVC",                        // Web Management Service
    "ReportServer",                 // SQL Server Reporting Services
    "SQLServerReportingServices",   // SQL Server Reporting Services 2017 and later
    "PowerBIReportServer",          // Power BI Report Server
};

Text Joined(const std::vector<Text>& names) {
  Text joined;
  for (const Text& name : names) joined = ConcatText(joined, joined.empty() ? "" : "、", name);
  return joined;
}

bool IsRunning(const ServiceInspection& facts) {
  return facts.readable && facts.status.currentState != scm::kStopped;
}

}  // namespace

void PlanAutomaticStart(PlanContext& context, Server server, const Finding& finding) {
  const ServerTraits& traits = TraitsOf(server);
  const ServiceInspection& facts = context.Facts(server);
  if (!facts.readable || facts.config.startType == scm::kAutoStart) return;
  const Text name = traits.ServiceNameIn(context.TheBundle());
  context.Add(Repair{RepairKind::SetAutomatic, server, finding.code,
                     ConcatText("把", traits.ServiceTitle(name), "设为自动启动（随Windows启动）"),
                     {},
                     {},
                     {PlannedStartType{name, facts.config.startType, scm::kAutoStart}}});
}

void PlanRegistration(PlanContext& context, Server server, const Finding& finding) {
  const ServerTraits& traits = TraitsOf(server);
  const ServiceInspection& facts = context.Facts(server);
  const Text& directory = traits.DirectoryIn(context.TheBundle());
  if (!facts.readable || directory.empty() || !IsFile(InstallerPath(directory, traits.installer))) return;
  const Text name = traits.ServiceNameIn(context.TheBundle());
  Repair repair{RepairKind::Reregister, server, finding.code,
                ConcatText("用本包的安装程序重新注册", traits.ServiceTitle(name), "（现在注册的是 ",
                           facts.config.binaryPath, "）")};
  repair.registration = PlannedRegistration{name, facts.config.binaryPath, facts.config.startType,
                                            facts.config.displayName,
                                            InstallerCommandLine(directory, traits.installer)};
  context.Add(std::move(repair));
}

void PlanHttpServicesStop(PlanContext& context, Server server, const Finding& finding) {
  Repair repair{RepairKind::StopHttpServices, server, finding.code};
  for (const char* service : kHttpServices) {
    const ServiceInspection facts = context.Services().Inspect(service);
    if (!IsRunning(facts)) continue;
    repair.stoppedServices.push_back(service);
    repair.startTypes.push_back({service, facts.config.startType, scm::kDemandStart});
  }
  if (repair.stoppedServices.empty()) {
    context.Add(AdviceStep(server, finding,
                           "端口80被系统的HTTP驱动占用，但常见的网页服务都没有在运行：请在“服务”窗口里找出共享网页的服务，停止它。"));
    return;
  }
  repair.title = ConcatText("停止占用端口80的Windows服务 ", Joined(repair.stoppedServices), "，并把它们设为手动启动");
  context.Add(std::move(repair));
}

void PlanPortHolderStop(PlanContext& context, Server server, const Finding& finding) {
  const ServerTraits& traits = TraitsOf(server);
  const Text program = finding.EvidenceOf(EvidenceKey::Program);
  const Text services = finding.EvidenceOf(EvidenceKey::Services);
  const Text port = finding.EvidenceOf(EvidenceKey::Port);
  const Text& directory = traits.DirectoryIn(context.TheBundle());
  const Text ownProgram = directory.empty() ? Text() : InstallerPath(directory, traits.installer);
  if (!services.empty()) {
    // Another service's program: only a process of one service, not the
    // bundle's own, is stopped (a shared host's services stay).
    if (services.find("、") != Text::npos) return;
    for (Server bundleServer : kServers) {
      if (ToUpper(services) == ToUpper(TraitsOf(bundleServer).ServiceNameIn(context.TheBundle()))) return;
    }
    const ServiceInspection facts = context.Services().Inspect(services);
    if (!IsRunning(facts)) return;
    context.Add(Repair{RepairKind::StopOtherService, server, finding.code,
                       ConcatText("停止占用端口", port, "的服务 ", services, "（", program, "），并把它设为手动启动"),
                       {},
                       {services},
                       {PlannedStartType{services, facts.config.startType, scm::kDemandStart}}});
    return;
  }
  // The bundle's own server outside its service (the system may not say
  // who holds the port: then its processes are looked for).
  if (!ownProgram.empty() && (program.empty() || SameWindowsPath(program, ownProgram))) {
    const size_t planned = context.PlanCount();
    PlanOwnServerEnd(context, server, finding);
    if (context.PlanCount() != planned) return;
  }
  // An ordinary program (or one the system does not name): Apache moves.
  if (server == Server::Apache) PlanApachePortMove(context, server, finding);
}

void PlanOwnServerEnd(PlanContext& context, Server server, const Finding& finding) {
  const ServerTraits& traits = TraitsOf(server);
  const Text& directory = traits.DirectoryIn(context.TheBundle());
  if (directory.empty()) return;
  const Text ownProgram = InstallerPath(directory, traits.installer);
  const ServiceInspection& facts = context.Facts(server);
  Repair repair{RepairKind::EndProcess, server, finding.code};
  Text ids;
  for (const RunningProcess& process : RunningProcesses()) {
    if (!SameWindowsPath(process.program, ownProgram) || (facts.processId != 0 && process.id == facts.processId)) {
      continue;
    }
    repair.processes.push_back({process.id, process.program});
    ids = ConcatText(ids, ids.empty() ? "" : "、", std::to_string(process.id));
  }
  if (repair.processes.empty()) return;
  repair.title = ConcatText("结束在服务之外运行的本包", traits.title, "（", LastPathPart(ownProgram), "，进程ID ", ids, "）");
  context.Add(std::move(repair));
}
