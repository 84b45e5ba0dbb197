#include "window/handlers/directory_rows.h"

#include <vector>

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "bundle/bundle.h"
#include "bundle/layout.h"
#include "support/system.h"
#include "support/text.h"

using namespace controls;

namespace {

// The MySQL folder is probed for the first five versions of the list.
constexpr int kMySqlProbeCount = 5;

void SetBundleRoot(const Text& root, RootOrigin origin, int candidate = -1) {
  State().BundleRoot = root;
  State().BundleRootOrigin = origin;
  State().BundleRootCandidate = candidate;
  MainWindow().SetCaption(kRootLabel, State().BundleRoot);
}

void SetApacheDir(const Text& directory) {
  State().ApacheDir = directory;
  MainWindow().SetCaption(kApacheDirLabel, State().ApacheDir);
}

}  // namespace

void OnWindowCreated() {
  ui::ControlModel& window = MainWindow();
  window.SetPeriod(kStatusTimer, 1000);
  DetectBundleRoot();
  ResolveApacheDir();
  ResolveMySqlDir();
  State().ApacheVersion = window.Content(kApacheVersionList);
  State().MySqlVersion = window.Content(kMySqlVersionList);
}

void DetectBundleRoot() {
  if (std::optional<FoundRoot> found = FindCandidateRoot()) {
    SetBundleRoot(found->root, RootOrigin::Candidate, found->candidate);
  }
}

void ResolveApacheDir() {
  ProgramState& state = State();
  ui::ControlModel& window = MainWindow();
  const Text generation = MarkedGeneration(state.BundleRoot);
  if (generation.empty()) return;  // no layout: everything stays as it was
  const bool before8 = CompareText(generation, kGenerationBefore8) == 0;
  state.LayoutSubdir = LayoutSubdirOf(generation);
  state.ApacheServiceName = kApacheServiceName;
  state.LayoutGeneration = generation;
  window.SetSelectedIndex(kGenerationList, before8 ? kGenerationBefore8Index : kGenerationFrom8Index);
  SetApacheDir(ApacheDirIn(state.BundleRoot, generation, window.Content(kApacheVersionList)));
  window.SetDisabled(kApacheVersionList, before8 ? 1 : 0);
}

void ResolveMySqlDir() {
  ProgramState& state = State();
  ui::ControlModel& window = MainWindow();
  const Text subdir = LayoutSubdirOf(state.LayoutGeneration);
  if (subdir.empty()) return;  // no generation: nothing is written
  const bool before8 = CompareText(state.LayoutGeneration, kGenerationBefore8) == 0;
  state.LayoutSubdir = subdir;
  std::vector<Text> versions;
  for (int k = 0; k < kMySqlProbeCount; ++k) versions.push_back(window.ListItemText(kMySqlVersionList, k));
  state.MySqlDir = DetectedMySqlDir(state.BundleRoot, state.LayoutGeneration, versions);
  window.SetCaption(kMySqlDirLabel, state.MySqlDir);
  // Before 8.0 there is no version to choose; from 8.0 on the list is
  // offered when no version's folder was found, and left as it was otherwise.
  if (before8) {
    window.SetDisabled(kMySqlVersionList, 1);
  } else if (state.MySqlDir.empty()) {
    window.SetDisabled(kMySqlVersionList, 0);
  }
}

void OnBrowseRootClicked() {
  SetBundleRoot(BrowseForFolder("选择Vemtra安装位置"), RootOrigin::Chosen);
  ResolveApacheDir();
  ResolveMySqlDir();
}

void OnBrowseApacheClicked() {
  MainWindow().SetCaption(kApacheDirLabel, BrowseForFolder("选择Apache安装位置"));
  ResolveApacheDir();
}

void OnBrowseMySqlClicked() {
  MainWindow().SetCaption(kMySqlDirLabel, BrowseForFolder("选择MySQL安装位置"));
  ResolveMySqlDir();
}
