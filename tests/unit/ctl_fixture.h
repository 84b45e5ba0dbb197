// vemtra-ctl run on the simulated machine: the bundle from 8.0 on at the
// first candidate root, with servers whose installers register their
// services, and one run of the program with its output, error output and
// exit code.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cli/bundle_cli.h"
#include "fake_servers.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "simulated_machine.h"
#include "support/input.h"
#include "support/output.h"

namespace ctl_test {

using namespace shipped;

struct CliRun {
  int code;
  Text out;
  Text err;
};

class BundleCli : public SimulatedMachine {
 protected:
  CliRun Run(std::vector<Text> args, std::deque<Text> input = {}) {
    TextSink out;
    TextSink err;
    TextInput in(std::move(input));
    const int code = RunBundleCli(args, out, err, in);
    return {code, out.Contents(), err.Contents()};
  }

  static bool Has(const Text& output, const Text& text) { return output.find(text) != Text::npos; }
  // The state code, 0 for a service that does not exist.
  static uint32_t StateOf(const Text& service) {
    auto found = sim::FindService(service);
    return found ? found->state : 0;
  }
};

// Readable in a failure message (UTF-8).
inline std::string Shown(const CliRun& run) {
  return "exit code " + std::to_string(run.code) + "\n--- out:\n" + sim::GbkToUtf8(run.out) + "--- err:\n" +
         sim::GbkToUtf8(run.err);
}

}  // namespace ctl_test
