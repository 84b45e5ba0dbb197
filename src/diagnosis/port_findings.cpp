#include <algorithm>

#include "diagnosis/finding_parts.h"
#include "svcctl/scm.h"
#include "svcctl/service_labels.h"

void AddPortFindings(const ServerTraits& traits, uint16_t portNumber, const Text& name, const ServiceInspection& facts,
                     const ServiceProcesses& processes, const ListenerTable& table, const FrontState& front,
                     Findings& findings) {
  const Text port = Number(portNumber);
  const Text thenStart = ConcatText("然后再", StartAgainAction(front, traits.server), "。");
  const uint32_t ownState = facts.readable ? facts.status.currentState : 0;
  const bool ownRunning = ownState == scm::kRunning;
  // A service that is starting, stopping or paused still has its process,
  // which may hold the port.
  const bool ownProcessAlive = ownState != 0 && ownState != scm::kStopped;
  if (!table.ok) {
    AddFinding(findings, traits.portSubject, Severity::Warning, FindingCode::PortUnknown,
                        ConcatText("读不到端口", port, "的占用情况。"), {{EvidenceKey::Port, port}});
    return;
  }
  std::vector<uint32_t> owners;
  for (const TcpListener& listener : table.listeners) {
    if (listener.port == portNumber && std::find(owners.begin(), owners.end(), listener.processId) == owners.end()) {
      owners.push_back(listener.processId);
    }
  }
  if (owners.empty()) {
    if (ownRunning) {
      AddFinding(findings, traits.portSubject, Severity::Warning, FindingCode::PortNotListening,
                          ConcatText(traits.title, "在运行，但没有程序在端口", port, "监听。"), {{EvidenceKey::Port, port}});
    } else {
      AddFinding(findings, traits.portSubject, Severity::Ok, FindingCode::PortFree, ConcatText("端口", port, "空闲。"),
                          {{EvidenceKey::Port, port}});
    }
    return;
  }
  for (uint32_t owner : owners) {
    std::vector<Evidence> evidence{{EvidenceKey::Port, port}, {EvidenceKey::ProcessId, Number(owner)}};
    if (owner != 0 && owner == facts.processId && ownProcessAlive) {
      AddFinding(findings, traits.portSubject, Severity::Ok, FindingCode::PortOwn,
                          ConcatText("端口", port, "由", traits.ServiceTitle(name), "监听（进程ID ", Number(owner), "）。"),
                          evidence);
    } else if (owner == 4) {
      AddFinding(findings, traits.portSubject, Severity::Problem, FindingCode::PortHttpDriver,
                          ConcatText("端口", port,
                                     "被系统的HTTP驱动（http.sys，进程ID 4）占用：通常是IIS、万维网发布服务（W3SVC）、"
                                     "SQL Server Reporting Services等共享网页的服务。请停止它们，或让它们改用别的端口，",
                                     thenStart),
                          evidence);
    } else if (owner == 0) {
      if (ownProcessAlive) {
        const Text state = ownRunning ? Text("正在运行") : ConcatText("的状态是“", StateLabel(static_cast<int32_t>(ownState)), "”");
        AddFinding(findings, traits.portSubject, Severity::Ok, FindingCode::PortInUse,
                            ConcatText("端口", port, "有程序在监听（系统没有给出进程）；", traits.title, state,
                                       "，应是它。"),
                            evidence);
      } else {
        AddFinding(findings, traits.portSubject, Severity::Problem, FindingCode::PortTaken,
                            ConcatText("端口", port, "已被其他程序占用（系统没有给出是哪个进程），", traits.title,
                                       "无法在这个端口启动。请关闭占用它的程序，", thenStart),
                            evidence);
      }
    } else {
      const Text program = ProcessProgram(owner);
      Text services;
      for (const Text& service : processes.ServicesIn(owner)) services = ConcatText(services, services.empty() ? "" : "、", service);
      evidence.push_back({EvidenceKey::Program, program});
      evidence.push_back({EvidenceKey::Services, services});
      AddFinding(findings, traits.portSubject, Severity::Problem, FindingCode::PortTaken,
                          ConcatText("端口", port, "已被其他程序占用：", program.empty() ? Text("未知程序") : program,
                                     "（进程ID ", Number(owner), "）",
                                     services.empty() ? Text() : ConcatText("，其中运行着服务 ", services),
                                     "。", traits.title, "无法在这个端口启动。请关闭它，", thenStart),
                          evidence);
    }
  }
}
