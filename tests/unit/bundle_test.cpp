// The bundle's decisions on plain values, on the simulated machine without
// a window: each generation's paths, finding the root, telling the layout,
// composing the bundle and rebuilding the MySQL directory for a version.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bundle/bundle.h"
#include "platform/sim/sim_files.h"
#include "simulated_machine.h"

namespace {

class BundleDecisions : public SimulatedMachine {
 protected:
  static void Make(const std::vector<Text>& folders) {
    for (const Text& folder : folders) sim::CreateDirectories(folder);
  }
};

struct LayoutCase {
  Generation generation;
  const char* name;
  const char* marker;     // of the root "D:\web"
  const char* subdir;
  const char* apacheDir;  // with Apache 2.4.39
  const char* adminAddress;
  const char* adminFolder;
};

const LayoutCase kLayoutCases[] = {
    {Generation::From8, "8.0后", "D:\\web\\Extensions", "\\Extensions\\", "D:\\web\\Extensions\\Apache2.4.39",
     "http://localhost/phpMyAdmin4.8.5/", "D:\\web\\WWW\\phpMyAdmin4.8.5"},
    {Generation::Before8, "8.0前", "D:\\web\\DIRAvizaver", "\\DIRAvizaver\\", "D:\\web\\DIRAvizaver\\Apache",
     "http://localhost/phpMyAdmin/", "D:\\web\\WWW\\phpMyAdmin"},
    {Generation::Unknown, "", "", "", "", "", ""},
};

TEST(GenerationLayouts, EachGenerationHasItsNameFoldersAndAdminPage) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(GenerationName(c.generation), c.name);
    EXPECT_EQ(MarkerFolderOf("D:\\web", c.generation), c.marker);
    EXPECT_EQ(LayoutSubdirOf(c.generation), c.subdir);
    EXPECT_EQ(ApachePathIn("D:\\web", c.generation, "2.4.39"), c.apacheDir);
    EXPECT_EQ(AdminAddressFor(c.generation), c.adminAddress);
    EXPECT_EQ(AdminFolderIn("D:\\web", c.generation), c.adminFolder);
    EXPECT_EQ(Bundle{.generation = c.generation}.AdminAddress(), c.adminAddress);
  }
}

TEST_F(BundleDecisions, TheMarkerFoldersTellTheLayoutAndFrom8WinsOverBefore8) {
  struct Case {
    Text root;
    std::vector<Text> folders;
    Generation expected;
  };
  const Case cases[] = {
      {"D:\\web1", {"D:\\web1\\Extensions"}, Generation::From8},
      {"D:\\web2", {"D:\\web2\\DIRAvizaver"}, Generation::Before8},
      {"D:\\web3", {"D:\\web3\\dirAVIZAVER"}, Generation::Before8},  // in any letter case
      {"D:\\web4", {"D:\\web4\\DIRAvizaver", "D:\\web4\\Extensions"}, Generation::From8},
      {"D:\\web5", {"D:\\web5\\Apache2.4.39", "D:\\web5\\Extensions2", "D:\\web5\\x\\Extensions"},
       Generation::Unknown},
      {"D:\\web6", {}, Generation::Unknown},
  };
  for (const Case& c : cases) {
    Make(c.folders);
    EXPECT_EQ(MarkedGeneration(c.root), c.expected) << c.root;
  }
}

TEST_F(BundleDecisions, AFileIsNoMarker) {
  sim::CreateDirectories("D:\\web");
  sim::CreateFile("D:\\web\\Extensions");
  EXPECT_EQ(MarkedGeneration("D:\\web"), Generation::Unknown);
}

struct CandidateCase {
  std::vector<Text> existing;  // folders as they are spelled on disk
  int expectedCandidate;
  Text expectedRoot;
};

const CandidateCase kCandidateCases[] = {
    {{"C:\\vemtra_pro", "D:\\vemtra_pro"}, 0, "C:\\vemtra_pro"},
    {{"D:\\vemtra_pro", "C:\\vemtra"}, 1, "D:\\vemtra_pro"},
    {{"C:\\VEMTRA"}, 2, "C:\\vemtra"},
    {{"C:\\vemTra", "D:\\vemtra"}, 2, "C:\\vemtra"},
    {{"D:\\VemTra", "E:\\vemtra"}, 3, "D:\\vemtra"},
    {{"E:\\VEMTRA", "E:\\vemtra_pro"}, 4, "E:\\vemtra"},
    {{"E:\\Vemtra_Pro"}, 5, "E:\\vemtra_pro"},
};

class CandidateRoots : public BundleDecisions, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(CandidateRoots, AreProbedInOrderAndStoredInTheirOwnSpelling) {
  const CandidateCase& c = GetParam();
  Make(c.existing);
  const std::optional<FoundRoot> found = FindCandidateRoot();
  ASSERT_TRUE(found.has_value()) << c.existing.front();
  EXPECT_EQ(found->candidate, c.expectedCandidate) << c.existing.front();
  EXPECT_EQ(found->root, c.expectedRoot) << c.existing.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, CandidateRoots, ::testing::ValuesIn(kCandidateCases));

TEST_F(BundleDecisions, NoRootWhereNoCandidateIsAFolder) {
  EXPECT_FALSE(FindCandidateRoot().has_value());
  Make({"C:\\vemtra_pro2", "D:\\web\\vemtra_pro"});
  sim::CreateFile("C:\\vemtra_pro");  // a file named like a root is no root
  EXPECT_FALSE(FindCandidateRoot().has_value());
  Make({"D:\\vemtra_pro"});
  ASSERT_TRUE(FindCandidateRoot().has_value());
  EXPECT_EQ(FindCandidateRoot()->root, "D:\\vemtra_pro");
}

struct CompositionCase {
  const char* what;
  Text root;
  Generation generation;
  std::vector<Text> folders;  // made on disk
  ServerVersions versions;
  Text expectedApacheDir;
  Text expectedMySqlDir;
};

// The window's generation switch looks for "MySQL" in one version.
ServerVersions SwitchedVersions(const char* mySqlVersion) {
  ServerVersions versions;
  versions.mySql = {"MySQL", {mySqlVersion}};
  return versions;
}

const CompositionCase kCompositionCases[] = {
    {"both folders from 8.0 on", "C:\\vemtra_pro", Generation::From8,
     {"C:\\vemtra_pro\\Extensions\\Apache2.4.39", "C:\\vemtra_pro\\Extensions\\mysql5.7.26"}, {},
     "C:\\vemtra_pro\\Extensions\\Apache2.4.39", "C:\\vemtra_pro\\Extensions\\mysql5.7.26"},
    {"the first MySQL version in list order", "C:\\vemtra_pro", Generation::From8,
     {"C:\\vemtra_pro\\Extensions\\mysql8.0.12", "C:\\vemtra_pro\\Extensions\\mysql5.5.29"}, {},
     "", "C:\\vemtra_pro\\Extensions\\mysql5.5.29"},
    {"the last version is probed too", "D:\\vemtra_pro", Generation::From8,
     {"D:\\vemtra_pro\\Extensions\\mysql8.0.12"}, {}, "", "D:\\vemtra_pro\\Extensions\\mysql8.0.12"},
    {"no listed MySQL version", "C:\\vemtra_pro", Generation::From8,
     {"C:\\vemtra_pro\\Extensions\\Apache2.4.39", "C:\\vemtra_pro\\Extensions\\mysql5.6.0",
      "C:\\vemtra_pro\\Extensions\\mysql"},
     {}, "C:\\vemtra_pro\\Extensions\\Apache2.4.39", ""},
    {"Apache's folder without its version", "C:\\vemtra_pro", Generation::From8,
     {"C:\\vemtra_pro\\Extensions\\Apache"}, {}, "", ""},
    {"the version looked for only", "E:\\web", Generation::From8,
     {"E:\\web\\Extensions\\mysql5.7.26", "E:\\web\\Extensions\\mysql5.5.29"}, SwitchedVersions("5.7.26"),
     "", "E:\\web\\Extensions\\MySQL5.7.26"},  // spelt as looked for
    {"both folders before 8.0", "D:\\vemtra", Generation::Before8,
     {"D:\\vemtra\\DIRAvizaver\\Apache", "D:\\vemtra\\DIRAvizaver\\mysql"}, {},
     "D:\\vemtra\\DIRAvizaver\\Apache", "D:\\vemtra\\DIRAvizaver\\mysql"},
    {"before 8.0 without its Apache folder", "D:\\vemtra", Generation::Before8,
     {"D:\\vemtra\\DIRAvizaver\\mysql"}, {}, "", "D:\\vemtra\\DIRAvizaver\\mysql"},
    {"before 8.0 no folder carries a version", "D:\\vemtra", Generation::Before8,
     {"D:\\vemtra\\DIRAvizaver\\Apache2.4.39", "D:\\vemtra\\DIRAvizaver\\mysql5.7.26"}, {}, "", ""},
    {"before 8.0 the version looked for is left out", "D:\\vemtra", Generation::Before8,
     {"D:\\vemtra\\DIRAvizaver\\mysql"}, SwitchedVersions("5.7.26"), "", "D:\\vemtra\\DIRAvizaver\\MySQL"},
    {"the folders of the other layout", "D:\\vemtra", Generation::From8,
     {"D:\\vemtra\\DIRAvizaver\\Apache", "D:\\vemtra\\DIRAvizaver\\mysql"}, {}, "", ""},
    {"a drive root doubles the separator", "D:\\", Generation::From8,
     {"D:\\Extensions\\Apache2.4.39", "D:\\Extensions\\mysql5.0.96"}, {},
     "D:\\\\Extensions\\Apache2.4.39", "D:\\\\Extensions\\mysql5.0.96"},
};

class Composition : public BundleDecisions, public ::testing::WithParamInterface<CompositionCase> {};

TEST_P(Composition, TakesTheFoldersOfTheGenerationThatExist) {
  const CompositionCase& c = GetParam();
  Make(c.folders);
  const Bundle bundle = ComposeBundle(c.root, c.generation, c.versions);
  EXPECT_EQ(bundle.root, c.root) << c.what;
  EXPECT_EQ(bundle.generation, c.generation) << c.what;
  EXPECT_EQ(bundle.apacheDir, c.expectedApacheDir) << c.what;
  EXPECT_EQ(bundle.mySqlDir, c.expectedMySqlDir) << c.what;
  EXPECT_EQ(bundle.apacheServiceName, "Apache2.4") << c.what;
  EXPECT_EQ(bundle.origin, RootOrigin::None) << c.what;  // nothing else is set
  EXPECT_EQ(bundle.candidate, -1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Composition, ::testing::ValuesIn(kCompositionCases));

TEST_F(BundleDecisions, AnUnknownGenerationComposesNoServer) {
  Make({"C:\\vemtra_pro\\Extensions\\Apache2.4.39", "C:\\vemtra_pro\\Extensions\\mysql5.7.26",
        "C:\\vemtra_pro\\DIRAvizaver\\mysql"});
  const Bundle bundle = ComposeBundle("C:\\vemtra_pro", Generation::Unknown);
  EXPECT_EQ(bundle.root, "C:\\vemtra_pro");
  EXPECT_EQ(bundle.apacheDir, "");
  EXPECT_EQ(bundle.mySqlDir, "");
  EXPECT_EQ(bundle.apacheServiceName, "");
  EXPECT_STREQ(bundle.MySqlServiceName(), "MySQL");  // whatever the layout
}

struct RebuildCase {
  const char* shown;
  const char* expected;  // for version 5.5.29
};

const RebuildCase kRebuildCases[] = {
    {"E:\\db\\MySQL5.7.26", "E:\\db\\MySQL5.5.29"},
    {"C:\\vemtra_pro\\Extensions\\mysql5.7.26", "C:\\vemtra_pro\\Extensions\\MySQL5.5.29"},  // as detection writes it
    {"C:\\web\\MYSQL", "C:\\web\\MySQL5.5.29"},
    {"D:\\MySQL\\Extensions\\MySQL5.7.26", "D:\\MySQL5.5.29"},  // the first "\MySQL" counts
    {"D:\\mysql-data\\MySQL5.7.26", "D:\\MySQL5.5.29"},         // a folder name that only begins with it
    {"D:\\vemtra\\DIRAvizaver\\MySQL", "D:\\vemtra\\DIRAvizaver\\MySQL5.5.29"},
    {"\\MySQL5.7.26", "\\MySQL5.5.29"},
    {"", "\\MySQL5.5.29"},                // nothing shown: the root of the current drive
    {"E:\\db\\mariadb", "\\MySQL5.5.29"},  // no "\MySQL" at all
    {"E:\\dbMySQL5.7.26", "\\MySQL5.5.29"},
    // 運 ends in 0x5C: the "\MySQL" after it is not a folder name.
    {"D:\\x運MySQL\\Extensions\\MySQL5.7.26", "D:\\x運MySQL\\Extensions\\MySQL5.5.29"},
};

TEST(MySqlDirRebuild, TheHeadIsWhatStandsBeforeTheFirstMySqlFolderNameInAnyLetterCase) {
  for (const RebuildCase& c : kRebuildCases) EXPECT_EQ(RebuiltMySqlDir(c.shown, "5.5.29"), c.expected) << c.shown;
}

}  // namespace
