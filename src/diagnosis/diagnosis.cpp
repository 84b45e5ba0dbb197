#include "diagnosis/diagnosis.h"

#include <algorithm>
#include <string>

#include "diagnosis/program_paths.h"
#include "diagnosis/report.h"
#include "diagnosis/service_facts.h"
#include "bundle/layout.h"
#include "bundle/service_setup.h"
#include "support/files.h"
#include "support/machine.h"
#include "support/system.h"
#include "svcctl/scm.h"
#include "svcctl/service_labels.h"

namespace {

// What differs between the two servers.
struct ServerTraits {
  Subject subject;
  Subject portSubject;
  const char* title;
  uint16_t port;
  ServerInstaller installer;
  const Text& (*directory)(const Bundle&);
  const Text& (*serviceName)(const Bundle&);
};

const Text& ApacheDirOf(const Bundle& bundle) { return bundle.apacheDir; }
const Text& MySqlDirOf(const Bundle& bundle) { return bundle.mySqlDir; }
const Text& ApacheNameOf(const Bundle& bundle) { return bundle.apacheServiceName; }
const Text& MySqlNameOf(const Bundle& bundle) { return bundle.mySqlServiceName; }

const ServerTraits& TraitsOf(Server server) {
  static const ServerTraits kApache{Subject::Apache, Subject::Port80,   "Apache",   80,
                                    kApacheInstaller, ApacheDirOf,      ApacheNameOf};
  static const ServerTraits kMySql{Subject::MySql, Subject::Port3306, "MySQL",   3306,
                                   kMySqlInstaller, MySqlDirOf,        MySqlNameOf};
  return server == Server::Apache ? kApache : kMySql;
}

Text Number(uint64_t value) { return std::to_string(value); }

// A sentence of the system's without its full stop, to stand inside another.
Text WithoutFinalStop(Text sentence) {
  for (const char* stop : {"。", "."}) {
    const Text end = stop;
    if (sentence.size() >= end.size() && sentence.compare(sentence.size() - end.size(), end.size(), end) == 0) {
      sentence.erase(sentence.size() - end.size());
    }
  }
  return sentence;
}

bool IsGeneration(const Text& generation, const char* marker) { return CompareText(generation, marker) == 0; }

Text MarkerFolderOf(const Text& root, const Text& generation) {
  return ConcatText(root, IsGeneration(generation, kGenerationFrom8) ? kMarkerFrom8 : kMarkerBefore8);
}

// ---------------------------------------------------------------------------
// Rights

Finding RightsFinding() {
  const ManagerRights rights = ReadManagerRights();
  if (rights.canCreate) {
    return {Subject::Rights, Severity::Ok, "rights-admin", "有管理员权限：可以安装、启动、停止和卸载服务。", {}};
  }
  return {Subject::Rights, Severity::Problem, "rights-no-admin",
          ConcatText("没有管理员权限（错误 ", Number(rights.error),
                     "）：安装、启动、停止和卸载服务都会失败。请右键点击程序，选择“以管理员身份运行”。"),
          {{"error", Number(rights.error)}}};
}

// ---------------------------------------------------------------------------
// Bundle

Text CandidateList() {
  Text list;
  for (const CandidateRoot& candidate : kCandidateRoots) list = ConcatText(list, list.empty() ? "" : "、", candidate.stored);
  return list;
}

Finding RootFinding(const Bundle& bundle) {
  if (bundle.root.empty()) {
    const bool chosen = bundle.origin == RootOrigin::Chosen;
    return {Subject::Bundle, Severity::Problem, "bundle-no-root",
            chosen ? Text("没有选择Vemtra目录。请用“浏览”选择Vemtra的安装位置。")
                   : ConcatText("没有找到Vemtra目录（找过 ", CandidateList(), "）。请用“浏览”选择Vemtra的安装位置。"),
            {{"candidates", CandidateList()}}};
  }
  std::vector<Evidence> evidence{{"root", bundle.root}};
  if (!IsDirectory(bundle.root)) {
    return {Subject::Bundle, Severity::Problem, "bundle-root-missing", ConcatText("Vemtra目录不存在：", bundle.root),
            evidence};
  }
  switch (bundle.origin) {
    case RootOrigin::Candidate:
      evidence.push_back({"origin", "candidate"});
      evidence.push_back({"candidate", Number(bundle.candidate + 1)});
      break;
    case RootOrigin::Chosen:
      evidence.push_back({"origin", "chosen"});
      break;
    case RootOrigin::CommandLine:
      evidence.push_back({"origin", "command-line"});
      break;
    case RootOrigin::None:
      break;
  }
  return {Subject::Bundle, Severity::Ok, "bundle-root",
          ConcatText("Vemtra目录：", bundle.root, "（", RootOriginText(bundle), "）"), evidence};
}

Finding LayoutFinding(const Bundle& bundle) {
  const Text marked = MarkedGeneration(bundle.root);
  if (bundle.generation.empty()) {
    return {Subject::Bundle, Severity::Problem, "bundle-no-layout",
            ConcatText(bundle.root, " 下既没有Extensions（8.0后的布局）也没有DIRAvizaver（8.0前的布局），认不出是哪一版。"),
            {{"root", bundle.root}}};
  }
  const Text marker = MarkerFolderOf(bundle.root, bundle.generation);
  if (!IsDirectory(marker)) {
    return {Subject::Bundle, Severity::Warning, "bundle-layout-chosen",
            ConcatText("选择的布局是", bundle.generation, "，但目录里没有 ", marker, "。"),
            {{"generation", bundle.generation}, {"expected", marker}}};
  }
  return {Subject::Bundle, Severity::Ok, "bundle-layout", ConcatText("布局：", bundle.generation, "（", marker, "）"),
          {{"generation", bundle.generation}, {"path", marker}}};
}

// Where the server's directory is looked for in the bundle's layout.
Text ExpectedServerDir(const Bundle& bundle, Server server) {
  const Text subdir = LayoutSubdirOf(bundle.generation);
  if (bundle.root.empty() || subdir.empty()) return Text();
  const bool from8 = IsGeneration(bundle.generation, kGenerationFrom8);
  if (server == Server::Apache) return ApachePathIn(bundle.root, bundle.generation, kApacheVersions[0]);
  return ConcatText(bundle.root, subdir, "mysql", from8 ? "<版本>" : "");
}

void AddServerDirFindings(const Bundle& bundle, Server server, Findings& findings) {
  const ServerTraits& traits = TraitsOf(server);
  const Text& dir = traits.directory(bundle);
  if (dir.empty()) {
    const Text expected = ExpectedServerDir(bundle, server);
    findings.push_back({Subject::Bundle, Severity::Problem, server == Server::Apache ? "bundle-apache-missing" : "bundle-mysql-missing",
                        ConcatText("没有找到", traits.title, "目录", expected.empty() ? "" : "（应是 ",
                                   expected, expected.empty() ? "" : "）", "。"),
                        {{"expected", expected}}});
    return;
  }
  if (!bundle.root.empty() && !IsPathInside(dir, bundle.root)) {
    findings.push_back({Subject::Bundle, Severity::Warning,
                        server == Server::Apache ? "bundle-apache-elsewhere" : "bundle-mysql-elsewhere",
                        ConcatText(traits.title, "目录不在当前Vemtra目录下，可能是之前的目录留下的：", dir,
                                   "。“自启”会安装这里的", traits.title, "。"),
                        {{"path", dir}, {"root", bundle.root}}});
  } else {
    findings.push_back({Subject::Bundle, Severity::Ok, server == Server::Apache ? "bundle-apache" : "bundle-mysql",
                        ConcatText(traits.title, "目录：", dir), {{"path", dir}}});
  }
  const Text installer = InstallerPath(dir, traits.installer);
  if (!IsFile(installer)) {
    findings.push_back({Subject::Bundle, Severity::Problem,
                        server == Server::Apache ? "bundle-apache-installer-missing" : "bundle-mysql-installer-missing",
                        ConcatText(traits.title, "目录里没有安装程序 ", installer, "，无法安装服务。"),
                        {{"installer", installer}}});
  } else {
    findings.push_back({Subject::Bundle, Severity::Ok,
                        server == Server::Apache ? "bundle-apache-installer" : "bundle-mysql-installer",
                        ConcatText(traits.title, "安装程序：", installer), {{"installer", installer}}});
  }
}

void AddAdminFolderFinding(const Bundle& bundle, Findings& findings) {
  const Text folder = AdminFolderIn(bundle.root, bundle.generation);
  if (folder.empty() || bundle.root.empty()) return;
  const Text address = AdminAddressFor(bundle.generation);
  if (IsDirectory(folder)) {
    findings.push_back({Subject::Bundle, Severity::Ok, "bundle-admin",
                        ConcatText("phpMyAdmin目录：", folder, "（网址 ", address, "）"),
                        {{"path", folder}, {"address", address}}});
  } else {
    findings.push_back({Subject::Bundle, Severity::Warning, "bundle-admin-missing",
                        ConcatText("没有找到phpMyAdmin目录 ", folder, "，打开 ", address, " 可能看不到页面。"),
                        {{"expected", folder}, {"address", address}}});
  }
}

// ---------------------------------------------------------------------------
// Services

Text ServiceTitle(const ServerTraits& traits, const Text& name) {
  return ConcatText(traits.title, "服务（", name, "）");
}

Text StartTypeText(uint32_t startType) {
  switch (startType) {
    case scm::kAutoStart: return "自动";
    case scm::kDemandStart: return "手动";
    case scm::kDisabled: return "禁用";
    default: return Number(startType);
  }
}

void AddRegistrationFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name,
                             const ServiceFacts& facts, Findings& findings) {
  const Text title = ServiceTitle(traits, name);
  const Text& binaryPath = facts.config.binaryPath;
  const Text program = ProgramOfCommandLine(binaryPath);
  const Text& dir = traits.directory(bundle);
  const Text ours = dir.empty() ? Text() : InstallerPath(dir, traits.installer);
  std::vector<Evidence> evidence{{"binary_path", binaryPath}, {"registered_program", program}};
  if (ours.empty()) {
    findings.push_back({traits.subject, Severity::Warning, "service-program-unchecked",
                        ConcatText(title, "已安装，程序是 ", program, "；没有找到本包的", traits.title,
                                   "目录，无法核对。"),
                        evidence});
  } else if (SameWindowsPath(program, ours)) {
    findings.push_back({traits.subject, Severity::Ok, "service-program",
                        ConcatText(title, "已安装，程序就在本包里：", program), evidence});
  } else {
    evidence.push_back({"bundle_program", ours});
    findings.push_back({traits.subject, Severity::Problem, "service-foreign-program",
                        ConcatText(title, "注册的是别处的程序：", program, "，不是本包的 ", ours,
                                   "。“自启”不会重装已有的服务：请先卸载它（“卸载”或 vemtra-ctl remove --yes），再点“自启”。"),
                        evidence});
  }
  if (HasUnquotedBlank(binaryPath)) {
    findings.push_back({traits.subject, Severity::Warning, "service-unquoted-path",
                        ConcatText("服务的程序路径含空格却没有加引号：", binaryPath,
                                   "。系统可能先运行空格之前那段路径上的其他程序。"),
                        {{"binary_path", binaryPath}}});
  }
  const uint32_t startType = facts.config.startType;
  std::vector<Evidence> startEvidence{{"start_type", StartTypeText(startType)}};
  if (startType == scm::kAutoStart) {
    findings.push_back({traits.subject, Severity::Ok, "service-start-auto", "启动类型：自动（随Windows启动）。",
                        startEvidence});
  } else if (startType == scm::kDisabled) {
    findings.push_back({traits.subject, Severity::Problem, "service-disabled",
                        "服务已被禁用，无法启动；点“自启”会把它改为自动并启动。", startEvidence});
  } else {
    findings.push_back({traits.subject, Severity::Warning, "service-not-automatic",
                        ConcatText("启动类型是“", StartTypeText(startType),
                                   "”，不会随Windows启动；服务没有运行时点“自启”会把它改为自动。"),
                        startEvidence});
  }
  if (facts.markedForDelete.value_or(false)) {
    findings.push_back({traits.subject, Severity::Problem, "service-marked-for-delete",
                        "服务已标记为删除：它一停止就会被移除，在此之前不能重新安装。等它停止，并关闭打开它的程序"
                        "（如“服务”管理窗口）后，再点“自启”。",
                        {}});
  }
}

void AddStateFinding(const ServerTraits& traits, const ServiceFacts& facts, Findings& findings) {
  const uint32_t state = facts.status.currentState;
  const Text label = StateLabel(static_cast<int32_t>(state));
  std::vector<Evidence> evidence{{"state", label}};
  if (state == scm::kRunning) {
    evidence.push_back({"process_id", Number(facts.processId)});
    findings.push_back({traits.subject, Severity::Ok, "service-running",
                        ConcatText("正在运行", facts.processId ? ConcatText("（进程ID ", Number(facts.processId), "）")
                                                                : Text(),
                                   "。"),
                        evidence});
    return;
  }
  if (state != scm::kStopped) {
    findings.push_back({traits.subject, Severity::Warning, "service-pending",
                        ConcatText("状态：", label, "。"), evidence});
    return;
  }
  const uint32_t exitCode = facts.status.win32ExitCode;
  if (exitCode == 0 || exitCode == scm::kErrorServiceNeverStarted) {
    // The code a service keeps until its first start is no failure.
    findings.push_back({traits.subject, Severity::Warning, "service-stopped",
                        exitCode == 0 ? Text("已停止。") : Text("已停止（自开机以来还没有启动过）。"), evidence});
    return;
  }
  const Text reason = SystemErrorText(exitCode);
  evidence.push_back({"exit_code", Number(exitCode)});
  evidence.push_back({"exit_message", reason});
  Text message = ConcatText("已停止，退出代码 ", Number(exitCode));
  if (!reason.empty()) message = ConcatText(message, "（", WithoutFinalStop(reason), "）");
  if (exitCode == scm::kErrorServiceSpecificError) {
    const uint32_t own = facts.status.serviceSpecificExitCode;
    evidence.push_back({"service_exit_code", Number(own)});
    message = ConcatText(message, "，", traits.title, "自己的错误码 ", Number(own));
  }
  findings.push_back({traits.subject, Severity::Problem, "service-stopped-with-error", ConcatText(message, "。"),
                      evidence});
}

// ---------------------------------------------------------------------------
// Ports

void AddPortFindings(const ServerTraits& traits, const Text& name, const ServiceFacts& facts,
                     const ServiceProcesses& processes, const ListenerTable& table, Findings& findings) {
  const Text port = Number(traits.port);
  const uint32_t ownState = facts.readable ? facts.status.currentState : 0;
  const bool ownRunning = ownState == scm::kRunning;
  // A service that is starting, stopping or paused still has its process,
  // which may hold the port.
  const bool ownProcessAlive = ownState != 0 && ownState != scm::kStopped;
  if (!table.ok) {
    findings.push_back({traits.portSubject, Severity::Warning, "port-unknown",
                        ConcatText("读不到端口", port, "的占用情况。"), {{"port", port}}});
    return;
  }
  std::vector<uint32_t> owners;
  for (const TcpListener& listener : table.listeners) {
    if (listener.port == traits.port && std::find(owners.begin(), owners.end(), listener.processId) == owners.end()) {
      owners.push_back(listener.processId);
    }
  }
  if (owners.empty()) {
    if (ownRunning) {
      findings.push_back({traits.portSubject, Severity::Warning, "port-not-listening",
                          ConcatText(traits.title, "在运行，但没有程序在端口", port, "监听。"), {{"port", port}}});
    } else {
      findings.push_back({traits.portSubject, Severity::Ok, "port-free", ConcatText("端口", port, "空闲。"),
                          {{"port", port}}});
    }
    return;
  }
  for (uint32_t owner : owners) {
    std::vector<Evidence> evidence{{"port", port}, {"process_id", Number(owner)}};
    if (owner != 0 && owner == facts.processId && ownProcessAlive) {
      findings.push_back({traits.portSubject, Severity::Ok, "port-own",
                          ConcatText("端口", port, "由", ServiceTitle(traits, name), "监听（进程ID ", Number(owner), "）。"),
                          evidence});
    } else if (owner == 4) {
      findings.push_back({traits.portSubject, Severity::Problem, "port-http-driver",
                          ConcatText("端口", port,
                                     "被系统的HTTP驱动（http.sys，进程ID 4）占用：通常是IIS、万维网发布服务（W3SVC）、"
                                     "SQL Server Reporting Services等共享网页的服务。请停止它们，或让它们改用别的端口。"),
                          evidence});
    } else if (owner == 0) {
      if (ownProcessAlive) {
        const Text state = ownRunning ? Text("正在运行") : ConcatText("的状态是“", StateLabel(static_cast<int32_t>(ownState)), "”");
        findings.push_back({traits.portSubject, Severity::Ok, "port-in-use",
                            ConcatText("端口", port, "有程序在监听（系统没有给出进程）；", traits.title, state,
                                       "，应是它。"),
                            evidence});
      } else {
        findings.push_back({traits.portSubject, Severity::Problem, "port-taken",
                            ConcatText("端口", port, "已被其他程序占用（系统没有给出是哪个进程），", traits.title,
                                       "无法在这个端口启动。请关闭占用它的程序。"),
                            evidence});
      }
    } else {
      const Text program = ProcessProgram(owner);
      Text services;
      for (const Text& service : processes.ServicesIn(owner)) services = ConcatText(services, services.empty() ? "" : "、", service);
      evidence.push_back({"program", program});
      evidence.push_back({"services", services});
      findings.push_back({traits.portSubject, Severity::Problem, "port-taken",
                          ConcatText("端口", port, "已被其他程序占用：", program.empty() ? Text("未知程序") : program,
                                     "（进程ID ", Number(owner), "）",
                                     services.empty() ? Text() : ConcatText("，其中运行着服务 ", services),
                                     "。", traits.title, "无法在这个端口启动。"),
                          evidence});
    }
  }
}

}  // namespace

Findings DiagnoseRights() { return {RightsFinding()}; }

Findings DiagnoseBundle(const Bundle& bundle) {
  Findings findings{RootFinding(bundle)};
  if (bundle.root.empty() || !IsDirectory(bundle.root)) {
    // Without a root the directories may still be left from an earlier one.
    if (!bundle.apacheDir.empty()) AddServerDirFindings(bundle, Server::Apache, findings);
    if (!bundle.mySqlDir.empty()) AddServerDirFindings(bundle, Server::MySql, findings);
    return findings;
  }
  findings.push_back(LayoutFinding(bundle));
  AddServerDirFindings(bundle, Server::Apache, findings);
  AddServerDirFindings(bundle, Server::MySql, findings);
  AddAdminFolderFinding(bundle, findings);
  return findings;
}

namespace {

// What the servers' checks read of the machine: one listing of the
// services with their processes and one table of the listeners.
struct MachineView {
  ServiceProcesses processes = ReadServiceProcesses();
  ListenerTable listeners = ListeningTcpSockets();
};

Findings ServerFindings(const Bundle& bundle, Server server, const MachineView& machine) {
  const ServerTraits& traits = TraitsOf(server);
  const Text& name = traits.serviceName(bundle);
  Findings findings;
  ServiceFacts facts;
  if (name.empty()) {
    findings.push_back({traits.subject, Severity::Warning, "service-unnamed",
                        ConcatText("还不知道", traits.title, "的服务名（没有认出布局），无法检查服务。"), {}});
  } else {
    facts = ReadServiceFacts(name, machine.processes);
    const Text title = ServiceTitle(traits, name);
    if (!facts.exists) {
      findings.push_back({traits.subject, Severity::Warning, "service-not-registered",
                          ConcatText(title, "还没有安装；点“自启”安装并启动。"), {{"service", name}}});
    } else if (!facts.readable) {
      findings.push_back({traits.subject, Severity::Warning, "service-unreadable",
                          ConcatText("读不到", title, "的设置和状态（错误 ", Number(scm::LastError()), "）。"),
                          {{"service", name}}});
    } else {
      AddRegistrationFindings(bundle, traits, name, facts, findings);
      AddStateFinding(traits, facts, findings);
    }
  }
  AddPortFindings(traits, name, facts, machine.processes, machine.listeners, findings);
  return findings;
}

}  // namespace

Findings DiagnoseServer(const Bundle& bundle, Server server) { return ServerFindings(bundle, server, MachineView()); }

Findings Diagnose(const Bundle& bundle) {
  const MachineView machine;
  Findings findings = DiagnoseRights();
  for (Findings part : {DiagnoseBundle(bundle), ServerFindings(bundle, Server::Apache, machine),
                        ServerFindings(bundle, Server::MySql, machine)}) {
    findings.insert(findings.end(), part.begin(), part.end());
  }
  return findings;
}
