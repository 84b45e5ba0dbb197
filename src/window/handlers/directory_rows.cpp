#include "window/handlers/directory_rows.h"

#include "bundle/bundle.h"
#include "support/system.h"
#include "window/controls.h"
#include "window/handlers/repair_actions.h"

using namespace controls;

namespace {

void SetBundleRoot(MainWindowContext& context, const Text& root, RootOrigin origin, int candidate = -1) {
  Bundle& bundle = context.state.bundle;
  bundle.root = root;
  bundle.origin = origin;
  bundle.candidate = candidate;
  context.window.SetCaption(kRootLabel, bundle.root);
}

}  // namespace

void OnWindowCreated(MainWindowContext& context) {
  ui::ControlModel& window = context.window;
  window.SetPeriod(kStatusTimer, 1000);
  DetectBundleRoot(context);
  ResolveApacheDir(context);
  ResolveMySqlDir(context);
  context.state.ApacheVersion = window.SelectedItemText(kApacheVersionList);
  context.state.MySqlVersion = window.SelectedItemText(kMySqlVersionList);
  OfferToSettleUnfinished(context);
}

void DetectBundleRoot(MainWindowContext& context) {
  if (std::optional<FoundRoot> found = FindCandidateRoot()) {
    SetBundleRoot(context, found->root, RootOrigin::Candidate, found->candidate);
  }
}

void ResolveApacheDir(MainWindowContext& context) {
  Bundle& bundle = context.state.bundle;
  ui::ControlModel& window = context.window;
  const Generation generation = MarkedGeneration(bundle.root);
  if (generation == Generation::Unknown) return;  // no layout: everything stays as it was
  const bool before8 = generation == Generation::Before8;
  ServerVersions versions;
  versions.apache = window.SelectedItemText(kApacheVersionList);
  const Bundle found = ComposeBundle(bundle.root, generation, versions);
  bundle.apacheServiceName = found.apacheServiceName;
  bundle.generation = generation;
  window.SetSelectedIndex(kGenerationList, before8 ? kGenerationBefore8Index : kGenerationFrom8Index);
  bundle.apacheDir = found.apacheDir;
  window.SetCaption(kApacheDirLabel, bundle.apacheDir);
  window.SetDisabled(kApacheVersionList, before8);
}

void ResolveMySqlDir(MainWindowContext& context) {
  Bundle& bundle = context.state.bundle;
  ui::ControlModel& window = context.window;
  if (bundle.generation == Generation::Unknown) return;  // no generation: nothing is written
  bundle.mySqlDir = ComposeBundle(bundle.root, bundle.generation).mySqlDir;
  ShowMySqlDir(context, bundle.mySqlDir);
  // Before 8.0 there is no version to choose; from 8.0 on the list is
  // offered when no version's folder was found, and left as it was otherwise.
  if (bundle.generation == Generation::Before8) {
    window.SetDisabled(kMySqlVersionList, true);
  } else if (bundle.mySqlDir.empty()) {
    window.SetDisabled(kMySqlVersionList, false);
  }
}

void OnBrowseRootClicked(MainWindowContext& context) {
  SetBundleRoot(context, BrowseForFolder("选择Vemtra安装位置"), RootOrigin::Chosen);
  ResolveApacheDir(context);
  ResolveMySqlDir(context);
}

void OnBrowseApacheClicked(MainWindowContext& context) {
  context.window.SetCaption(kApacheDirLabel, BrowseForFolder("选择Apache安装位置"));
  ResolveApacheDir(context);
}

void OnBrowseMySqlClicked(MainWindowContext& context) {
  ShowMySqlDir(context, BrowseForFolder("选择MySQL安装位置"));
  ResolveMySqlDir(context);
}

void ShowMySqlDir(MainWindowContext& context, const Text& directory) {
  context.state.shownMySqlDir = directory;
  context.window.SetCaption(kMySqlDirLabel, context.state.shownMySqlDir);
}
