// The steps a repair takes on services, each bounded in time and each
// saying why it failed: stop and wait until stopped, start and wait until
// running, delete and wait until gone, register with the server's own
// installer, register again as it was.
#pragma once

#include <cstdint>

#include "support/call_result.h"
#include "support/text.h"
#include "svcctl/service_controller.h"

// How long one step waits for a service at most.
inline constexpr uint32_t kServiceStepWaitMs = 30000;

// What became of a step: done, or the sentence that says why not.
struct StepResult {
  Text failure;  // empty: done
  explicit operator bool() const { return failure.empty(); }
};

// "（错误 5：拒绝访问。）"
Text ErrorWords(uint32_t code);

// "自动", "手动", "禁用" for the manager's start types.
Text StartTypeWords(uint32_t startType);

// Stops the service and waits until it has stopped (done at once when it
// is not running).
StepResult StopAndWait(ServiceController& services, const Text& service);
// Starts the service and waits until it runs.
StepResult StartAndWait(ServiceController& services, const Text& service);
StepResult SetStartTypeOf(ServiceController& services, const Text& service, uint32_t startType);
// Stops and deletes the service and waits until the manager has let it go.
StepResult DeleteAndWait(ServiceController& services, const Text& service);
// Runs the server's installer and checks that it registered the service.
StepResult RegisterWithInstaller(ServiceController& services, const Text& service, const Text& commandLine);
// Registers the service as it was: its program, display name and start type.
StepResult RegisterAsBefore(ServiceController& services, const Text& service, const Text& program,
                            const Text& displayName, uint32_t startType);
