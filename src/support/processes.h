// The processes running on the machine, and ending one: for a server of
// the bundle that runs outside its service and holds what its service
// needs. src/platform implements them (the simulator ends only processes
// it was told of, sim_machine.h).
#pragma once

#include <cstdint>
#include <vector>

#include "support/call_result.h"
#include "support/text.h"

struct RunningProcess {
  uint32_t id = 0;
  Text program;  // full path where the system tells it, else empty
};

// Every process the system lists (those whose program cannot be read with
// an empty program).
std::vector<RunningProcess> RunningProcesses();

// Ends the process and waits (at most `waitMs`) until it has ended; a
// failure with the system's code when it cannot be opened or ended (5 not
// allowed), 1460 (timeout) when it was told to end but still runs.
CallResult EndProcess(uint32_t id, uint32_t waitMs);
