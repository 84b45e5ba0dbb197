// What the window shows of the bundle it finds at start and through the
// browse buttons, on the simulated file system. The decisions themselves
// (candidate order, composition per generation) are tested on plain values
// in bundle_test.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "window/handlers/directory_rows.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_system.h"
#include "window_fixture.h"

using namespace controls;

namespace {

class BundleDetection : public MainWindowTest {
 protected:
  void Make(const Text& windowsPath) { sim::CreateDirectories(windowsPath); }

  // Both layouts' folders for a root.
  void MakeLayoutFrom8(const Text& root, const std::vector<const char*>& mysqlVersions = {"5.7.26"}) {
    Make(root + "\\Extensions\\Apache2.4.39");
    for (const char* version : mysqlVersions) Make(root + "\\Extensions\\mysql" + version);
  }
  void MakeLayoutBefore8(const Text& root) {
    Make(root + "\\DIRAvizaver\\Apache");
    Make(root + "\\DIRAvizaver\\mysql");
  }

  void ExpectLabels(const Text& root, const Text& apache, const Text& mysql) {
    EXPECT_EQ(State().bundle.root, root);
    EXPECT_EQ(Model().Caption(kRootLabel), root);
    EXPECT_EQ(State().bundle.apacheDir, apache);
    EXPECT_EQ(Model().Caption(kApacheDirLabel), apache);
    EXPECT_EQ(State().bundle.mySqlDir, mysql);
    EXPECT_EQ(State().shownMySqlDir, mysql);
    EXPECT_EQ(Model().Caption(kMySqlDirLabel), mysql);
  }
};

TEST_F(BundleDetection, LayoutFrom8AtTheFirstCandidate) {
  MakeLayoutFrom8("C:\\vemtra_pro");
  Window().Open();
  ExpectLabels("C:\\vemtra_pro", "C:\\vemtra_pro\\Extensions\\Apache2.4.39", "C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  EXPECT_EQ(State().bundle.generation, Generation::From8);
  EXPECT_EQ(State().bundle.origin, RootOrigin::Candidate);
  EXPECT_EQ(State().bundle.candidate, 0);
  EXPECT_EQ(State().bundle.apacheServiceName, "Apache2.4");
  EXPECT_EQ(State().ApacheVersion, "2.4.39");
  EXPECT_EQ(State().MySqlVersion, "5.7.26");
  EXPECT_EQ(Model().SelectedIndex(kGenerationList), 0);
  EXPECT_FALSE(Model().Disabled(kApacheVersionList));
  EXPECT_FALSE(Model().Disabled(kMySqlVersionList));
  EXPECT_EQ(Model().Period(kStatusTimer), 1000);
  EXPECT_EQ(Window().TicksRaised(), 0);  // the first tick comes a period later
}

TEST_F(BundleDetection, NoCandidateLeavesEverythingEmpty) {
  Window().Open();
  ExpectLabels("", "", "");
  EXPECT_EQ(State().bundle.generation, Generation::Unknown);
  EXPECT_EQ(State().bundle.apacheServiceName, "");
  for (const char* list : {kGenerationList, kApacheVersionList, kMySqlVersionList}) EXPECT_FALSE(Model().Disabled(list));
  EXPECT_EQ(Model().SelectedItemText(kGenerationList), "8.0后");
}

TEST_F(BundleDetection, WithoutARootTheMarkersAreProbedAtTheCurrentDriveRoot) {
  sim::SetCurrentDrive('D');
  Make("D:\\Extensions\\Apache2.4.39");
  Window().Open();
  EXPECT_EQ(State().bundle.root, "");
  EXPECT_EQ(State().bundle.generation, Generation::From8);
  EXPECT_EQ(State().bundle.apacheDir, "\\Extensions\\Apache2.4.39");
}

TEST_F(BundleDetection, TheRootRowShowsTheCandidateInItsStoredSpelling) {
  Make("D:\\VemTra");
  Make("E:\\vemtra");
  DetectBundleRoot(Context());
  EXPECT_EQ(State().bundle.root, "D:\\vemtra");
  EXPECT_EQ(Model().Caption(kRootLabel), "D:\\vemtra");
  EXPECT_EQ(State().bundle.origin, RootOrigin::Candidate);
  EXPECT_EQ(State().bundle.candidate, 3);
}

TEST_F(BundleDetection, ARootWithBothMarkersIsTheLayoutFrom8) {
  MakeLayoutBefore8("C:\\vemtra_pro");
  MakeLayoutFrom8("C:\\vemtra_pro", {"5.7.26"});
  Window().Open();
  EXPECT_EQ(State().bundle.generation, Generation::From8);
  ExpectLabels("C:\\vemtra_pro", "C:\\vemtra_pro\\Extensions\\Apache2.4.39", "C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  EXPECT_EQ(Model().SelectedIndex(kGenerationList), 0);
  EXPECT_FALSE(Model().Disabled(kApacheVersionList));
  // The MySQL folder was looked for in the 8.0 layout only, so the list
  // was never disabled by the older layout.
  EXPECT_FALSE(Model().Disabled(kMySqlVersionList));
}

TEST_F(BundleDetection, LayoutBefore8WithoutItsApacheFolder) {
  Make("D:\\vemtra\\DIRAvizaver\\mysql");
  Window().Open();
  EXPECT_EQ(State().bundle.generation, Generation::Before8);
  ExpectLabels("D:\\vemtra", "", "D:\\vemtra\\DIRAvizaver\\mysql");
  EXPECT_EQ(Model().SelectedIndex(kGenerationList), 1);
  EXPECT_TRUE(Model().Disabled(kApacheVersionList));
  EXPECT_TRUE(Model().Disabled(kMySqlVersionList));
}

TEST_F(BundleDetection, TheMySqlRowShowsTheFolderFoundAndTheListKeepsItsVersion) {
  MakeLayoutFrom8("D:\\vemtra_pro", {"8.0.12"});
  State().bundle.root = "D:\\vemtra_pro";
  ResolveApacheDir(Context());
  ResolveMySqlDir(Context());
  EXPECT_EQ(State().bundle.mySqlDir, "D:\\vemtra_pro\\Extensions\\mysql8.0.12");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "D:\\vemtra_pro\\Extensions\\mysql8.0.12");
  EXPECT_EQ(Model().SelectedItemText(kMySqlVersionList), "5.7.26");
}

TEST_F(BundleDetection, NoneOfTheFiveMySqlFoldersEnablesTheList) {
  MakeLayoutFrom8("C:\\vemtra_pro", {"5.6.0"});
  Model().SetDisabled(kMySqlVersionList, 1);
  Window().Open();
  EXPECT_EQ(State().bundle.mySqlDir, "");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "");
  EXPECT_FALSE(Model().Disabled(kMySqlVersionList));
}

TEST_F(BundleDetection, BrowsingFromTheOldLayoutToTheNewOne) {
  MakeLayoutBefore8("D:\\vemtra");
  MakeLayoutFrom8("E:\\web", {"5.7.26"});
  Window().Open();
  EXPECT_TRUE(Model().Disabled(kApacheVersionList));
  EXPECT_TRUE(Model().Disabled(kMySqlVersionList));

  sim::QueueFolderChoice("E:\\web");
  ASSERT_TRUE(Window().Click(kBrowseRootButton));
  EXPECT_EQ(sim::FolderPrompts().back(), "选择Vemtra安装位置");
  ExpectLabels("E:\\web", "E:\\web\\Extensions\\Apache2.4.39", "E:\\web\\Extensions\\mysql5.7.26");
  EXPECT_EQ(State().bundle.generation, Generation::From8);
  EXPECT_FALSE(Model().Disabled(kApacheVersionList));
  EXPECT_TRUE(Model().Disabled(kMySqlVersionList));  // a MySQL folder was found: left as it was
}

TEST_F(BundleDetection, BrowsingToARootWithoutMarkersKeepsTheOldLayout) {
  MakeLayoutBefore8("D:\\vemtra");
  Make("E:\\elsewhere");
  Window().Open();
  sim::QueueFolderChoice("E:\\elsewhere");
  Window().Click(kBrowseRootButton);
  EXPECT_EQ(State().bundle.root, "E:\\elsewhere");
  EXPECT_EQ(State().bundle.apacheDir, "D:\\vemtra\\DIRAvizaver\\Apache");
  EXPECT_EQ(Model().Caption(kApacheDirLabel), "D:\\vemtra\\DIRAvizaver\\Apache");
  EXPECT_EQ(State().bundle.generation, Generation::Before8);
  EXPECT_EQ(State().bundle.apacheServiceName, "Apache2.4");
  // MySQL is looked for under the new root with the old generation.
  EXPECT_EQ(State().bundle.mySqlDir, "");
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "");
}

TEST_F(BundleDetection, ACancelledChooserEmptiesTheRoot) {
  MakeLayoutFrom8("C:\\vemtra_pro");
  Window().Open();
  Window().Click(kBrowseRootButton);  // nothing scripted: the chooser is cancelled
  EXPECT_EQ(State().bundle.root, "");
  EXPECT_EQ(Model().Caption(kRootLabel), "");
  EXPECT_EQ(State().bundle.apacheDir, "C:\\vemtra_pro\\Extensions\\Apache2.4.39");  // no marker at "\"
  EXPECT_EQ(State().bundle.mySqlDir, "");  // "\Extensions\mysql..." does not exist on C:
}

TEST_F(BundleDetection, BrowsingForApacheAndMySqlFolders) {
  Make("E:\\apache");
  Make("E:\\db");
  Window().Open();  // no bundle: the chosen folders stay in the labels
  sim::QueueFolderChoice("E:\\apache");
  Window().Click(kBrowseApacheButton);
  EXPECT_EQ(sim::FolderPrompts().back(), "选择Apache安装位置");
  EXPECT_EQ(Model().Caption(kApacheDirLabel), "E:\\apache");
  EXPECT_EQ(State().bundle.apacheDir, "");  // only the label shows the choice

  sim::QueueFolderChoice("E:\\db");
  Window().Click(kBrowseMySqlButton);
  EXPECT_EQ(sim::FolderPrompts().back(), "选择MySQL安装位置");
  EXPECT_EQ(State().shownMySqlDir, "E:\\db");  // the row shows the choice
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "E:\\db");
  EXPECT_EQ(State().bundle.mySqlDir, "");  // the bundle is left alone

  // With a bundle found, the derivation that follows each choice writes
  // its own result.
  MakeLayoutFrom8("C:\\vemtra_pro");
  DetectBundleRoot(Context());
  sim::QueueFolderChoice("E:\\apache");
  Window().Click(kBrowseApacheButton);
  EXPECT_EQ(Model().Caption(kApacheDirLabel), "C:\\vemtra_pro\\Extensions\\Apache2.4.39");
  sim::QueueFolderChoice("E:\\db");
  Window().Click(kBrowseMySqlButton);
  EXPECT_EQ(Model().Caption(kMySqlDirLabel), "C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  EXPECT_EQ(State().shownMySqlDir, "C:\\vemtra_pro\\Extensions\\mysql5.7.26");
  EXPECT_EQ(State().bundle.mySqlDir, "C:\\vemtra_pro\\Extensions\\mysql5.7.26");
}

}  // namespace
