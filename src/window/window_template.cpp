#include "bundle/layout.h"
#include "window/controls.h"
#include "window/handlers/admin_button.h"
#include "window/handlers/directory_rows.h"
#include "window/handlers/repair_menu.h"
#include "window/handlers/setup_buttons.h"
#include "window/handlers/status_monitor.h"
#include "window/handlers/tooltips.h"
#include "window/handlers/version_lists.h"
#include "window/main_window.h"

namespace {

using ui::Event;
using ui::Kind;
using namespace controls;

constexpr ui::Rgb kWhite{255, 255, 255};
constexpr ui::Rgb kRed{255, 0, 0};
constexpr ui::Rgb kBlack{0, 0, 0};
constexpr int kDropDownHeight = 160;

ui::WindowDescription BuildTemplate() {
  ui::WindowDescription description{kMainWindowName, "Vemtra自启动器", 514, 316, {0, 136, 255}, {}, {}};
  std::vector<const char*> generations(2);
  generations[kGenerationFrom8Index] = GenerationName(Generation::From8);
  generations[kGenerationBefore8Index] = GenerationName(Generation::Before8);
  // Stacking order, topmost first.
  description.controls = {
      {kAdminButton, Kind::Button, {304, 192, 102, 32}, "启动phpMyAdmin"},
      {kGenerationList, Kind::ComboBox, {412, 77, 60, 20}, "", generations, 0, kBlack, kDropDownHeight},
      {kUninstallButton, Kind::Button, {235, 192, 50, 32}, "卸载"},
      {kMySqlBox, Kind::CheckBox, {319, 40, 80, 24}, "MySQL状态", {}, -1, kBlack},
      {kApacheBox, Kind::CheckBox, {174, 40, 80, 24}, "Apache状态", {}, -1, kBlack},
      {kStatusTimer, Kind::Timer, {454, 36, 26, 26}},
      {kApacheVersionList, Kind::ComboBox, {412, 117, 60, 20}, "", {kApacheVersions.begin(), kApacheVersions.end()},
       0, kBlack, kDropDownHeight},
      {kMySqlVersionList, Kind::ComboBox, {412, 157, 60, 20}, "", {kMySqlVersions.begin(), kMySqlVersions.end()},
       kDefaultMySqlVersionIndex, kBlack, kDropDownHeight},
      {kMySqlHeading, Kind::TransLabel, {35, 151, 70, 32}, "MySQL 目录", {}, -1, kWhite},
      {kApacheHeading, Kind::TransLabel, {35, 110, 70, 32}, "Apache目录", {}, -1, kWhite},
      {kRootHeading, Kind::TransLabel, {35, 70, 70, 32}, "Vemtra  目录", {}, -1, kWhite},
      {kBrowseRootButton, Kind::Button, {105, 71, 50, 32}, "浏览"},
      {kRootLabel, Kind::Label, {165, 71, 240, 32}},
      {kStatusLine, Kind::TransLabel, {98, 237, 312, 24}, "", {}, -1, kRed},
      {kMySqlDirLabel, Kind::Label, {165, 151, 240, 32}},
      {kApacheDirLabel, Kind::Label, {165, 111, 240, 32}},
      {kAutoStartButton, Kind::Button, {164, 192, 50, 32}, "自启"},
      {kBrowseMySqlButton, Kind::Button, {105, 151, 50, 32}, "浏览"},
      {kBrowseApacheButton, Kind::Button, {105, 111, 50, 32}, "浏览"},
  };
  description.bindings = {
      {kMainWindowName, Event::Created, OnWindowCreated},
      {kBrowseRootButton, Event::Clicked, OnBrowseRootClicked},
      {kBrowseApacheButton, Event::Clicked, OnBrowseApacheClicked},
      {kBrowseMySqlButton, Event::Clicked, OnBrowseMySqlClicked},
      {kGenerationList, Event::ListItemSelected, OnGenerationSelected},
      {kMySqlVersionList, Event::ListItemSelected, OnMySqlVersionSelected},
      {kMySqlVersionList, Event::ListWillPopUp, OnMySqlListWillPopUp},
      {kAutoStartButton, Event::Clicked, OnAutoStartClicked},
      {kUninstallButton, Event::Clicked, OnUninstallClicked},
      {kApacheBox, Event::Clicked, OnApacheToggled},
      {kMySqlBox, Event::Clicked, OnMySqlToggled},
      {kStatusTimer, Event::Tick, OnStatusTimer},
      {kAdminButton, Event::Clicked, OnOpenAdminClicked},
      {kApacheBox, Event::ContextMenu, OnApacheBoxMenu},
      {kMySqlBox, Event::ContextMenu, OnMySqlBoxMenu},
      {kAutoStartButton, Event::ContextMenu, OnAutoStartMenu},
  };
  description.tooltips = {
      {kApacheBox, ApacheBoxTooltip},
      {kMySqlBox, MySqlBoxTooltip},
      {kAutoStartButton, AutoStartButtonTooltip},
  };
  return description;
}

}  // namespace

const ui::WindowDescription& MainWindowTemplate() {
  static const ui::WindowDescription description = BuildTemplate();
  return description;
}
