#include "window/handlers/version_lists.h"

#include "bundle/bundle.h"
#include "support/system.h"
#include "window/controls.h"
#include "window/handlers/directory_rows.h"

using namespace controls;

namespace {

// Points both directories at the generation's layout and mirrors them in
// their labels; a folder that does not exist leaves its directory empty.
// After a switch the MySQL folder is looked for as "MySQL" in that version.
void DeriveDirectories(MainWindowContext& context, Generation generation, const Text& apacheVersion,
                       const Text& mySqlVersion) {
  Bundle& bundle = context.state.bundle;
  ServerVersions versions;
  versions.apache = apacheVersion;
  versions.mySql = {"MySQL", {mySqlVersion}};
  const Bundle switched = ComposeBundle(bundle.root, generation, versions);
  bundle.generation = generation;
  bundle.apacheDir = switched.apacheDir;
  context.window.SetCaption(kApacheDirLabel, bundle.apacheDir);
  bundle.mySqlDir = switched.mySqlDir;
  ShowMySqlDir(context, bundle.mySqlDir);
}

}  // namespace

void OnGenerationSelected(MainWindowContext& context) {
  ui::ControlModel& window = context.window;
  if (window.SelectedIndex(kGenerationList) == kGenerationBefore8Index) {
    DeriveDirectories(context, Generation::Before8, Text(), Text());
    window.SetDisabled(kApacheVersionList, true);
    window.SetDisabled(kMySqlVersionList, true);
  }
  if (window.SelectedIndex(kGenerationList) == kGenerationFrom8Index) {
    DeriveDirectories(context, Generation::From8, context.state.ApacheVersion, context.state.MySqlVersion);
    window.SetDisabled(kApacheVersionList, false);
    window.SetDisabled(kMySqlVersionList, false);
  }
}

void OnMySqlVersionSelected(MainWindowContext& context) {
  ProgramState& state = context.state;
  ui::ControlModel& window = context.window;
  const Text version = window.SelectedItemText(kMySqlVersionList);
  const Text candidate = RebuiltMySqlDir(state.shownMySqlDir, version);
  if (IsDirectory(candidate)) {
    state.bundle.mySqlDir = candidate;
    ShowMySqlDir(context, state.bundle.mySqlDir);
    window.SetCaption(kStatusLine, ConcatText("当前MySQL版本:", version));
  } else {
    window.SetSelectedIndex(kMySqlVersionList, state.MySqlPrevIndex);
    window.SetCaption(kStatusLine, "选择版本不存在");
  }
}

void OnMySqlListWillPopUp(MainWindowContext& context) {
  context.state.MySqlPrevIndex = context.window.SelectedIndex(kMySqlVersionList);
}
