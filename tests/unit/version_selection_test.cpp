// Switching the layout generation and choosing the MySQL version in the
// window: what the rows, the lists and the status line show. How the MySQL
// directory is rebuilt for a version is tested on plain values in
// bundle_test.cpp.
#include <gtest/gtest.h>

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_system.h"
#include "window_fixture.h"

using namespace controls;

namespace {

constexpr int kIndex5_5_29 = 2;
constexpr int kIndex5_7_26 = 3;
constexpr int kIndex8_0_12 = 4;

class VersionSelection : public MainWindowTest {
 protected:
  void Make(const Text& windowsPath) { sim::CreateDirectories(windowsPath); }

  // Chooses a MySQL version the way a user does: open the list, pick.
  void ChooseMySql(int index) { ASSERT_TRUE(Window().PickFromOpenList(kMySqlVersionList, index)); }
};

TEST_F(VersionSelection, RebuildsTheDirectoryAGenerationSwitchWrote) {
  Make("D:\\vemtra_pro\\Extensions\\MySQL5.7.26");
  Make("D:\\vemtra_pro\\Extensions\\mysql5.5.29");
  Window().Open();
  ASSERT_TRUE(Window().Pick(kGenerationList, 1));
  ASSERT_TRUE(Window().Pick(kGenerationList, 0));
  ASSERT_EQ(Model().Caption(kMySqlDirLabel), "D:\\vemtra_pro\\Extensions\\MySQL5.7.26");

  ChooseMySql(kIndex5_5_29);
  EXPECT_EQ(State().bundle.mySqlDir, "D:\\vemtra_pro\\Extensions\\MySQL5.5.29");
  EXPECT_EQ(State().shownMySqlDir, "D:\\vemtra_pro\\Extensions\\MySQL5.5.29");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "D:\\vemtra_pro\\Extensions\\MySQL5.5.29");
  EXPECT_EQ(Model().Caption(kStatusLine), "当前MySQL版本:5.5.29");
}

TEST_F(VersionSelection, AMissingVersionTakesTheChoiceBack) {
  Make("D:\\vemtra_pro\\Extensions\\mysql5.7.26");
  Window().Open();
  ChooseMySql(kIndex8_0_12);
  EXPECT_EQ(Model().SelectedIndex(kMySqlVersionList), kIndex5_7_26);  // as it was when it opened
  EXPECT_EQ(Model().SelectedItemText(kMySqlVersionList), "5.7.26");
  EXPECT_EQ(Model().Caption(kStatusLine), "选择版本不存在");
  EXPECT_EQ(State().bundle.mySqlDir, "D:\\vemtra_pro\\Extensions\\mysql5.7.26");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "D:\\vemtra_pro\\Extensions\\mysql5.7.26");
}

TEST_F(VersionSelection, WorksOnTheLowerCaseFolderThatDetectionWrites) {
  Make("C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  Make("C:\\vemtra_pro\\Extensions\\mysql5.5.29");
  Window().Open();
  ASSERT_EQ(Model().Caption(kMySqlDirLabel), "C:\\vemtra_pro\\Extensions\\mysql5.5.29");  // first in list order
  ChooseMySql(kIndex5_7_26);
  EXPECT_EQ(State().bundle.mySqlDir, "C:\\vemtra_pro\\Extensions\\MySQL5.7.26");
  EXPECT_EQ(Model().Caption(kStatusLine), "当前MySQL版本:5.7.26");
}

struct RebuildCase {
  const char* browsed;   // chosen for the MySQL row while no layout is known, or nullptr
  const char* existing;  // folder made on disk, or nullptr
  const char* expectedDir;  // nullptr: the choice is taken back
};

// Chosen version: 5.5.29.
const RebuildCase kRebuildCases[] = {
    {"E:\\db\\MySQL5.7.26", "E:\\db\\MySQL5.5.29", "E:\\db\\MySQL5.5.29"},
    {nullptr, "C:\\MySQL5.5.29", "\\MySQL5.5.29"},  // an empty row: the root of the current drive
    {nullptr, nullptr, nullptr},
    {"E:\\db\\mariadb", nullptr, nullptr},  // no "\MySQL" at all: "\MySQL5.5.29"
};

class MySqlRowRebuild : public VersionSelection, public ::testing::WithParamInterface<RebuildCase> {};

// The row can show a folder that the bundle does not hold (a browse while no
// layout is known leaves the bundle alone); the rebuild works from the row.
TEST_P(MySqlRowRebuild, StartsFromWhatTheMySqlRowShows) {
  const RebuildCase& c = GetParam();
  if (c.existing) Make(c.existing);
  Window().Open();
  ASSERT_EQ(State().bundle.generation, Generation::Unknown);
  if (c.browsed) {
    sim::QueueFolderChoice(c.browsed);
    ASSERT_TRUE(Window().Click(kBrowseMySqlButton));
  }
  const Text shown = c.browsed ? c.browsed : "";
  ASSERT_EQ(Model().Caption(kMySqlDirLabel), shown);
  ASSERT_EQ(State().bundle.mySqlDir, "");
  ChooseMySql(kIndex5_5_29);
  if (c.expectedDir) {
    EXPECT_EQ(State().bundle.mySqlDir, c.expectedDir) << shown;
    EXPECT_EQ(State().shownMySqlDir, c.expectedDir) << shown;
    EXPECT_EQ(Model().Caption(kMySqlDirLabel), c.expectedDir) << shown;
    EXPECT_EQ(Model().Caption(kStatusLine), "当前MySQL版本:5.5.29");
  } else {
    EXPECT_EQ(State().bundle.mySqlDir, "") << shown;
    EXPECT_EQ(State().shownMySqlDir, shown);
    EXPECT_EQ(Model().Caption(kMySqlDirLabel), shown);
    EXPECT_EQ(Model().Caption(kStatusLine), "选择版本不存在") << shown;
    EXPECT_EQ(Model().SelectedIndex(kMySqlVersionList), kIndex5_7_26);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MySqlRowRebuild, ::testing::ValuesIn(kRebuildCases));

TEST_F(VersionSelection, AKeyboardChoiceBeforeTheListEverOpenedGoesBackToTheFirstItem) {
  Window().Open();
  ASSERT_TRUE(Window().Pick(kMySqlVersionList, kIndex8_0_12));
  EXPECT_EQ(Model().SelectedIndex(kMySqlVersionList), 0);
  EXPECT_EQ(Model().SelectedItemText(kMySqlVersionList), "5.0.96");
  EXPECT_EQ(Model().Caption(kStatusLine), "选择版本不存在");
}

TEST_F(VersionSelection, SwitchingBackToFrom8UsesTheVersionsCapturedAtStart) {
  Make("C:\\vemtra_pro\\Extensions\\Apache2.4.39");
  Make("C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  Make("C:\\vemtra_pro\\Extensions\\mysql5.5.29");
  Window().Open();
  ChooseMySql(kIndex5_5_29);
  ASSERT_EQ(Model().Caption(kStatusLine), "当前MySQL版本:5.5.29");
  Window().Pick(kGenerationList, 1);
  Window().Pick(kGenerationList, 0);
  EXPECT_EQ(State().bundle.mySqlDir, "C:\\vemtra_pro\\Extensions\\MySQL5.7.26");
  EXPECT_EQ(State().bundle.apacheDir, "C:\\vemtra_pro\\Extensions\\Apache2.4.39");
  EXPECT_EQ(Model().SelectedItemText(kMySqlVersionList), "5.5.29");  // the list keeps the user's choice
}

TEST_F(VersionSelection, SwitchingToBefore8) {
  Make("D:\\vemtra\\DIRAvizaver\\Apache");
  Make("D:\\vemtra\\DIRAvizaver\\mysql");
  Make("D:\\vemtra\\Extensions");
  Window().Open();
  ASSERT_EQ(State().bundle.generation, Generation::From8);
  Window().Pick(kGenerationList, 1);
  EXPECT_EQ(State().bundle.generation, Generation::Before8);
  EXPECT_EQ(State().bundle.apacheDir, "D:\\vemtra\\DIRAvizaver\\Apache");
  EXPECT_EQ(State().bundle.mySqlDir, "D:\\vemtra\\DIRAvizaver\\MySQL");
  EXPECT_EQ(State().shownMySqlDir, "D:\\vemtra\\DIRAvizaver\\MySQL");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "D:\\vemtra\\DIRAvizaver\\MySQL");
  EXPECT_TRUE(Model().Disabled(kApacheVersionList));
  EXPECT_TRUE(Model().Disabled(kMySqlVersionList));
  EXPECT_EQ(Model().Caption(kStatusLine), "");
}

TEST_F(VersionSelection, SwitchingToFrom8ForARootOfTheOldLayout) {
  Make("D:\\vemtra\\DIRAvizaver\\Apache");
  Make("D:\\vemtra\\DIRAvizaver\\mysql");
  Window().Open();
  ASSERT_TRUE(Model().Disabled(kMySqlVersionList));
  Window().Pick(kGenerationList, 0);
  EXPECT_EQ(State().bundle.generation, Generation::From8);
  EXPECT_EQ(State().bundle.apacheDir, "");
  EXPECT_EQ(State().bundle.mySqlDir, "");
  EXPECT_EQ(Model().Caption(kApacheDirLabel), "");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "");
  EXPECT_FALSE(Model().Disabled(kApacheVersionList));
  EXPECT_FALSE(Model().Disabled(kMySqlVersionList));
  EXPECT_EQ(State().bundle.root, "D:\\vemtra");
}

TEST_F(VersionSelection, SwitchingWithoutAnyLayoutFound) {
  Window().Open();
  ASSERT_EQ(State().bundle.generation, Generation::Unknown);
  Make("C:\\DIRAvizaver\\Apache");  // appears at the root of the current drive later
  Window().Pick(kGenerationList, 1);
  EXPECT_EQ(State().bundle.generation, Generation::Before8);
  EXPECT_EQ(State().bundle.apacheDir, "\\DIRAvizaver\\Apache");  // built on the empty root
  EXPECT_EQ(State().bundle.apacheServiceName, "");
}

}  // namespace
