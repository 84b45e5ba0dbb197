// The bundle's servers on the simulated machine: an installer program that
// registers its service with its own quoted path, and the service program
// that then runs with a given behaviour.
#pragma once

#include <cstdint>

#include "platform/sim/sim_files.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "svcctl/service_controller.h"

// `dir`\bin\`program` (created as a file) registers `service` on demand
// when run, taking `installMs`; the service then behaves as `behaviour`.
inline void InstallableServer(const Text& dir, const char* program, const Text& service,
                              sim::ServiceBehaviour behaviour = {}, uint64_t installMs = 200) {
  const Text path = dir + "\\bin\\" + program;
  sim::CreateDirectories(dir + "\\bin");
  sim::CreateFile(path);
  sim::RegisterProgram(
      path,
      [path, service](const Text&) { ServiceController().Create(service, service, "\"" + path + "\" --run-as-service"); },
      installMs);
  sim::RegisterServiceProgram(path, [behaviour](const Text&) { return behaviour; });
}
