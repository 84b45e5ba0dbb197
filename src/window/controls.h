// The main window's controls by what they are for. Each name is the
// control's name in the window template (the data that the template, the
// native window and the UI driver share).
#pragma once

namespace controls {

// The two services: each box shows whether its service runs and starts or
// stops it when clicked.
inline constexpr const char* kApacheBox = "选择框Apache";
inline constexpr const char* kMySqlBox = "选择框MySQL";

// The one-second tick of the status monitor.
inline constexpr const char* kStatusTimer = "时钟1";

// The status line: the one place where outcomes are reported.
inline constexpr const char* kStatusLine = "透明标签1";

// Headings of the three directory rows.
inline constexpr const char* kRootHeading = "透明标签2";
inline constexpr const char* kApacheHeading = "透明标签3";
inline constexpr const char* kMySqlHeading = "透明标签4";

// The three directories and their browse buttons.
inline constexpr const char* kRootLabel = "标签3";
inline constexpr const char* kApacheDirLabel = "标签1";
inline constexpr const char* kMySqlDirLabel = "标签2";
inline constexpr const char* kBrowseRootButton = "按钮4";
inline constexpr const char* kBrowseApacheButton = "按钮1";
inline constexpr const char* kBrowseMySqlButton = "按钮2";

// The bundle generation and the server versions.
inline constexpr const char* kGenerationList = "组合框Vemtra版本";
// The generation list holds the layout from 8.0 on first.
inline constexpr int kGenerationFrom8Index = 0;
inline constexpr int kGenerationBefore8Index = 1;
inline constexpr const char* kApacheVersionList = "组合框apche版本";
inline constexpr const char* kMySqlVersionList = "组合框mysql版本";

// The actions: install and start both services, stop and remove both, and
// open the phpMyAdmin page.
inline constexpr const char* kAutoStartButton = "按钮3";
inline constexpr const char* kUninstallButton = "按钮7";
inline constexpr const char* kAdminButton = "按钮5";

}  // namespace controls
