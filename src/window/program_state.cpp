#include "window/program_state.h"

#include "bundle/layout.h"

namespace {
ProgramState g_state;
}

ProgramState& State() { return g_state; }

void ResetProgramState() { g_state = ProgramState(); }

Bundle BundleFromState() {
  const ProgramState& state = State();
  Bundle bundle;
  bundle.root = state.BundleRoot;
  bundle.origin = state.BundleRootOrigin;
  bundle.candidate = state.BundleRootCandidate;
  bundle.generation = state.LayoutGeneration;
  bundle.apacheDir = state.ApacheDir;
  bundle.mySqlDir = state.MySqlDir;
  bundle.apacheServiceName = state.ApacheServiceName;
  bundle.mySqlServiceName = kMySqlServiceName;
  bundle.adminAddress = AdminAddressFor(state.LayoutGeneration);
  return bundle;
}
