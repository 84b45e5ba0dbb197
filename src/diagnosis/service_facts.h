// What the service manager tells about one service, read in one go for the
// diagnosis: whether it exists, its configuration, its status with the exit
// codes, its process, and whether it is marked for deletion.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/text.h"
#include "svcctl/scm.h"

struct ServiceFacts {
  bool exists = false;
  bool readable = false;  // configuration and status could be read
  scm::Config config;
  scm::Status status;
  uint32_t processId = 0;
  // Known only with the right to change the service's configuration.
  std::optional<bool> markedForDelete;
};

// The services that run in each process, from one listing.
struct ServiceProcesses {
  bool ok = false;
  std::vector<scm::Entry> entries;  // with process ids
  std::vector<Text> ServicesIn(uint32_t processId) const;
  uint32_t ProcessOf(const Text& service) const;
};

ServiceFacts ReadServiceFacts(const Text& name, const ServiceProcesses& processes);
ServiceProcesses ReadServiceProcesses();

// Whether the manager opens for creating services: the right that
// installing, and every change of a service, needs. The error code when not.
struct ManagerRights {
  bool canCreate = false;
  uint32_t error = 0;
};
ManagerRights ReadManagerRights();
