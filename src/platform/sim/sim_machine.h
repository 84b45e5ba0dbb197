// What tests stage on the simulated machine for the diagnosis: listening
// sockets with their processes and the programs those processes run.
#pragma once

#include <cstdint>

#include "support/text.h"

namespace sim {

// A socket listening on `port`, owned by the process (0: the system does
// not say who owns it).
void AddTcpListener(uint16_t port, uint32_t processId);
// The listener table cannot be read.
void FailListenerTable();
void SetProcessProgram(uint32_t processId, const Text& program);

// Forgets every listener and process.
void ResetMachine();

}  // namespace sim
