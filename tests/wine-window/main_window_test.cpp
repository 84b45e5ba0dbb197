// The real vemtra-autostart.exe in a fresh prefix (no bundle, no service):
// its window against the window template, and how it ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "window/controls.h"
#include "window/main_window.h"
#include "window_expectations.h"
#include "window_session.h"

namespace window_test {
namespace {

using namespace controls;

std::string DesktopName() {
  return std::string("vemtra-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The first tick of the status monitor finds neither service running: it
// reports them uninstalled, offers the auto-start button only and
// disables the toggles, the uninstall and the phpMyAdmin buttons.
std::vector<ExpectedControl> AfterFirstTick(std::vector<ExpectedControl> controls) {
  Named(controls, kStatusLine).text = "服务已卸载";
  for (const char* disabled : {kUninstallButton, kApacheBox, kMySqlBox, kAdminButton}) Named(controls, disabled).enabled = false;
  Named(controls, kAutoStartButton).enabled = true;
  return controls;
}

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : session_(DesktopName(), MainWindowTemplate()) {}
  void SetUp() override { ASSERT_NE(session_.Window(), nullptr); }

  WindowSession session_;
};

TEST_F(MainWindowTest, OpensAsTheTemplateDescribes) {
  const ui::WindowDescription& description = MainWindowTemplate();
  const std::vector<ExpectedControl> opened = ExpectedControls(description);

  // Read at once, the window is most likely still before its first tick
  // (one second after it opened); the status line tells which it is.
  const uidriver::WindowInfo first = session_.DescribeWindow();
  ExpectWindowFrame(first, description, kDesktopWidth, kDesktopHeight);
  const bool beforeFirstTick = session_.Text(kStatusLine).empty();
  std::printf("first reading taken %s the first tick\n", beforeFirstTick ? "before" : "after");
  ExpectControls(first.controls, beforeFirstTick ? opened : AfterFirstTick(opened));

  // After the first tick, exactly the monitor's changes.
  ASSERT_TRUE(session_.WaitForText(kStatusLine, "服务已卸载", 10000)) << session_.Text(kStatusLine);
  ExpectControls(session_.DescribeWindow().controls, AfterFirstTick(opened));
}

// The shortcut menus: on the disabled Apache box (the window gets the
// click) and on the auto-start button. Without a bundle there is nothing
// to repair; the last entry copies the findings to the clipboard.
TEST_F(MainWindowTest, ShortcutMenusShowAlsoOnADisabledBoxAndCopyTheFindings) {
  ASSERT_TRUE(session_.WaitForText(kStatusLine, "服务已卸载", 10000)) << session_.Text(kStatusLine);
  ASSERT_FALSE(session_.Describe(kApacheBox).enabled);
  ASSERT_TRUE(uidriver::RightClick(session_.Control(kApacheBox)));
  HWND menu = uidriver::FindPopupMenu(10000);
  ASSERT_NE(menu, nullptr) << "no menu on the disabled box";
  ASSERT_TRUE(uidriver::PressOnMenu(menu, VK_ESCAPE));
  ASSERT_TRUE(uidriver::WaitUntil([] { return uidriver::FindPopupMenu(0) == nullptr; }, 5000));

  ASSERT_TRUE(uidriver::RightClick(session_.Control(kAutoStartButton)));
  menu = uidriver::FindPopupMenu(10000);
  ASSERT_NE(menu, nullptr) << "no menu on the auto-start button";
  // Up from no entry is the last one.
  ASSERT_TRUE(uidriver::PressOnMenu(menu, VK_UP));
  ASSERT_TRUE(uidriver::PressOnMenu(menu, VK_RETURN));
  std::optional<std::string> copied;
  EXPECT_TRUE(uidriver::WaitUntil(
      [&] {
        copied = uidriver::ClipboardText();
        return copied && copied->rfind("自启之前的检查结果：", 0) == 0;
      },
      5000))
      << (copied ? *copied : "no text on the clipboard");
  // The window still answers.
  EXPECT_EQ(session_.Text(kStatusLine), "服务已卸载");
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
  const std::optional<DWORD> exitCode = session_.Close();
  ASSERT_TRUE(exitCode) << "the program did not end";
  EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
}  // namespace window_test

int main(int argc, char** argv) { return window_test::RunTestsOnProgram(argc, argv, "VEMTRA-AUTOSTART-EXE"); }
