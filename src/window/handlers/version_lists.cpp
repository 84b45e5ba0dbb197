#include "window/handlers/version_lists.h"

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "bundle/bundle.h"
#include "bundle/layout.h"
#include "support/system.h"
#include "support/text.h"

using namespace controls;

namespace {

// Points both directories at the generation's layout and mirrors them in
// their labels; a folder that does not exist leaves its directory empty.
void DeriveDirectories(const char* generation, const Text& apacheVersion, const Text& mySqlVersion) {
  ProgramState& state = State();
  ui::ControlModel& window = MainWindow();
  state.LayoutGeneration = generation;
  state.LayoutSubdir = LayoutSubdirOf(state.LayoutGeneration);
  state.ApacheDir = ApacheDirIn(state.BundleRoot, state.LayoutGeneration, apacheVersion);
  window.SetCaption(kApacheDirLabel, state.ApacheDir);
  state.MySqlDir = SwitchedMySqlDir(state.BundleRoot, state.LayoutGeneration, mySqlVersion);
  window.SetCaption(kMySqlDirLabel, state.MySqlDir);
}

}  // namespace

void OnGenerationSelected() {
  ui::ControlModel& window = MainWindow();
  if (window.SelectedIndex(kGenerationList) == kGenerationBefore8Index) {
    DeriveDirectories(kGenerationBefore8, Text(), Text());
    window.SetDisabled(kApacheVersionList, 1);
    window.SetDisabled(kMySqlVersionList, 1);
  }
  if (window.SelectedIndex(kGenerationList) == kGenerationFrom8Index) {
    DeriveDirectories(kGenerationFrom8, State().ApacheVersion, State().MySqlVersion);
    window.SetDisabled(kApacheVersionList, 0);
    window.SetDisabled(kMySqlVersionList, 0);
  }
}

void OnMySqlVersionSelected() {
  ProgramState& state = State();
  ui::ControlModel& window = MainWindow();
  Text version = window.Content(kMySqlVersionList);
  Text candidate = RebuiltMySqlDir(window.Caption(kMySqlDirLabel), version);
  if (IsDirectory(candidate)) {
    state.MySqlDir = candidate;
    window.SetCaption(kMySqlDirLabel, state.MySqlDir);
    window.SetCaption(kStatusLine, ConcatText("当前MySQL版本:", version));
  } else {
    window.SetSelectedIndex(kMySqlVersionList, state.MySqlPrevIndex);
    window.SetCaption(kStatusLine, "选择版本不存在");
  }
}

void OnMySqlListWillPopUp() { State().MySqlPrevIndex = MainWindow().SelectedIndex(kMySqlVersionList); }
