// Records that describe services: one listed service in texts, one look at
// a service for a diagnosis, and the services that run in each process.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/call_result.h"
#include "support/text.h"
#include "svcctl/scm.h"

struct ServiceRecord {
  Text Name;
  Text DisplayName;
  Text Description;
  Text BinaryPath;
  Text StartTypeText;
  Text StateText;
  Text AccountText;
};

struct ServiceRecordEx {
  Text Name;
  Text DisplayName;
  Text Description;
  int32_t ProcessId = 0;
  Text BinaryPath;
  Text StartTypeText;
  Text StateText;
  Text AccountText;
};

// What the manager tells of one service in one look
// (ServiceController::Inspect). A record nobody filled knows nothing: the
// manager was not asked.
struct ServiceInspection {
  // Whether the manager opened, with its error when not; nothing below is
  // known then (`exists` stays false, which does not mean that the service
  // is missing).
  CallResult manager = CallResult::Failure(0);
  // The service opened, or was refused for another reason than not being
  // there (IsMissingService).
  bool exists = false;
  // Configuration and status were read; else `readError` says why (the
  // refused open, or the refused read).
  bool readable = false;
  uint32_t readError = 0;
  scm::Config config;
  scm::Status status;
  uint32_t processId = 0;  // 0 while the service has no process
  // Known only with the right to change the service's configuration.
  std::optional<bool> markedForDelete;
};

// The services that run in each process, from one listing
// (ServiceController::ListServiceProcesses).
struct ServiceProcesses {
  CallResult result = CallResult::Failure(0);  // the listing's, until it was read
  std::vector<scm::Entry> entries;             // with process ids
  std::vector<Text> ServicesIn(uint32_t processId) const;
  uint32_t ProcessOf(const Text& service) const;
};

// Whether an error that refused opening a service says that there is no
// such service (none of that name, or a name no service can have).
bool IsMissingService(uint32_t error);
