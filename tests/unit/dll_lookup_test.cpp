// Looking up a program's DLLs as the loader does, over folders held in
// memory; PATH values; the runtime packages that install DLLs; and the
// side-by-side runtimes on the simulated machine.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/sim/sim_files.h"
#include "servers/dll_lookup.h"
#include "simulated_machine.h"
#include "support/files.h"

void PrintTo(const MissingDll& dll, std::ostream* out) { *out << dll.name << " needed by " << dll.neededBy; }

namespace {

// Files in memory: each exists, and some are DLLs with imports.
class Disk {
 public:
  void Add(const Text& path, std::vector<Text> imports = {}) {
    ProgramImage image;
    image.problem = ImageProblem::None;
    image.isDll = true;
    image.imports = std::move(imports);
    image.importsComplete = true;
    images_[NormalisedPath(path)] = std::move(image);
  }
  // A file that is there but is no image that can be read.
  void AddUnreadable(const Text& path) { images_[NormalisedPath(path)] = ProgramImage{}; }

  std::function<bool(const Text&)> IsFile() const {
    return [this](const Text& path) { return images_.count(NormalisedPath(path)) != 0; };
  }
  std::function<ProgramImage(const Text&)> ReadImage() {
    return [this](const Text& path) {
      reads_.push_back(path);
      const auto found = images_.find(NormalisedPath(path));
      return found == images_.end() ? ProgramImage{} : found->second;
    };
  }
  const std::vector<Text>& Reads() const { return reads_; }

 private:
  std::map<Text, ProgramImage> images_;
  std::vector<Text> reads_;
};

const Text kProgram = "C:\\Apache24\\bin\\httpd.exe";

DllSearch ApacheSearch() {
  DllSearch search;
  search.programFolder = "C:\\Apache24\\bin";
  search.systemFolder = "C:\\Windows\\System32";
  search.windowsFolder = "C:\\Windows";
  search.pathFolders = {"C:\\php", "D:\\tools\\"};
  search.sideBySideFolders = {"C:\\Windows\\WinSxS\\x86_microsoft.vc90.crt_1fc8b3b9a1e18e3b_9.0.30729.6161_none"};
  return search;
}

ProgramImage ProgramImporting(std::vector<Text> imports) {
  ProgramImage image;
  image.problem = ImageProblem::None;
  image.machine = kMachineI386;
  image.imports = std::move(imports);
  image.importsComplete = true;
  return image;
}

struct LookupCase {
  const char* what;
  Text import;
  std::vector<Text> files;  // the files the folders hold
  bool missing;
};

TEST(MissingDlls, EachFolderAndTheDllsThatNeedNoFile) {
  const Text sxs = ApacheSearch().sideBySideFolders[0];
  const LookupCase cases[] = {
      {"beside the program", "libapr-1.dll", {"C:\\Apache24\\bin\\libapr-1.dll"}, false},
      {"in the system folder", "VCRUNTIME140.dll", {"C:\\Windows\\System32\\vcruntime140.dll"}, false},
      {"in the Windows folder", "twain_32.dll", {"C:\\Windows\\twain_32.dll"}, false},
      {"in the first PATH folder", "php7ts.dll", {"C:\\php\\php7ts.dll"}, false},
      {"in the last PATH folder", "libmysql.dll", {"D:\\tools\\libmysql.dll"}, false},
      {"in a side-by-side folder", "MSVCR90.dll", {sxs + "\\msvcr90.dll"}, false},
      {"nowhere", "MSVCR110.dll", {}, true},
      {"in a folder not searched", "MSVCR110.dll", {"C:\\Apache24\\modules\\msvcr110.dll"}, true},
      {"a known DLL", "KERNEL32.dll", {}, false},
      {"a known DLL in odd letter case", "Ws2_32.DLL", {}, false},
      {"an API set", "api-ms-win-core-synch-l1-2-0.dll", {}, false},
      {"an extension API set", "ext-ms-win-ntuser-window-l1-1-0.dll", {}, false},
      {"a C runtime API set without the Universal C Runtime", "api-ms-win-crt-runtime-l1-1-0.dll", {}, true},
      {"a C runtime API set with ucrtbase.dll in the system folder", "api-ms-win-crt-runtime-l1-1-0.dll",
       {"C:\\Windows\\System32\\ucrtbase.dll"}, false},
      {"a C runtime API set as a file of the update", "API-MS-WIN-CRT-HEAP-L1-1-0.DLL",
       {"C:\\Windows\\System32\\api-ms-win-crt-heap-l1-1-0.dll"}, false},
      {"ucrtbase.dll beside the program only", "api-ms-win-crt-runtime-l1-1-0.dll",
       {"C:\\Apache24\\bin\\ucrtbase.dll"}, true},
      {"an absolute path", "D:\\lib\\zlib1.dll", {"D:\\lib\\zlib1.dll"}, false},
      {"an absolute path, the file elsewhere", "D:\\lib\\zlib1.dll", {"C:\\Apache24\\bin\\zlib1.dll"}, true},
      {"a name without extension", "libeay32", {"C:\\Apache24\\bin\\libeay32.dll"}, false},
      {"a name without extension, missing", "ssleay32", {}, true},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk;
    for (const Text& file : c.files) disk.Add(file);
    const std::vector<MissingDll> missing =
        MissingDlls(kProgram, ProgramImporting({c.import}), ApacheSearch(), disk.IsFile(), disk.ReadImage());
    const std::vector<MissingDll> expected =
        c.missing ? std::vector<MissingDll>{{c.import, kProgram}} : std::vector<MissingDll>{};
    EXPECT_EQ(missing, expected);
  }
}

TEST(MissingDlls, EmptyFoldersAreNotSearched) {
  Disk disk;
  disk.Add("msvcr120.dll");
  DllSearch search;
  search.pathFolders = {""};
  EXPECT_EQ(MissingDlls(kProgram, ProgramImporting({"msvcr120.dll"}), search, disk.IsFile(), disk.ReadImage()),
            (std::vector<MissingDll>{{"msvcr120.dll", kProgram}}));
}

// The DLLs beside the program are followed, each read once; those found
// elsewhere are not.
TEST(MissingDlls, FollowsTheDllsBesideTheProgram) {
  Disk disk;
  disk.Add(kProgram);
  disk.Add("C:\\Apache24\\bin\\libapr-1.dll", {"VCRUNTIME140.dll", "WS2_32.dll"});
  disk.Add("C:\\Apache24\\bin\\libhttpd.dll", {"libapr-1.dll", "libaprutil-1.dll", "VCRUNTIME140.dll"});
  disk.Add("C:\\Apache24\\bin\\libaprutil-1.dll", {"LIBAPR-1.DLL", "libexpat.dll", "httpd.exe"});
  disk.AddUnreadable("C:\\Apache24\\bin\\pcre.dll");
  disk.Add("C:\\php\\php7ts.dll", {"MSVCR110.dll"});
  disk.Add("C:\\Windows\\System32\\odbc32.dll", {"MSVCR120.dll"});
  const ProgramImage httpd = ProgramImporting({"libapr-1.dll", "libhttpd.dll", "pcre.dll", "php7ts.dll", "ODBC32.dll",
                                               "KERNEL32.dll"});

  const std::vector<MissingDll> missing = MissingDlls(kProgram, httpd, ApacheSearch(), disk.IsFile(), disk.ReadImage());

  EXPECT_EQ(missing, (std::vector<MissingDll>{
                         {"VCRUNTIME140.dll", "C:\\Apache24\\bin\\libapr-1.dll"},
                         {"VCRUNTIME140.dll", "C:\\Apache24\\bin\\libhttpd.dll"},
                         {"libexpat.dll", "C:\\Apache24\\bin\\libaprutil-1.dll"},
                     }));
  EXPECT_EQ(disk.Reads(), (std::vector<Text>{"C:\\Apache24\\bin\\libapr-1.dll", "C:\\Apache24\\bin\\libhttpd.dll",
                                             "C:\\Apache24\\bin\\pcre.dll", "C:\\Apache24\\bin\\libaprutil-1.dll"}));
}

TEST(MissingDlls, CyclesEndAndEachFileIsReadOnce) {
  Disk disk;
  disk.Add(kProgram);
  disk.Add("C:\\Apache24\\bin\\a.dll", {"b.dll", "A.DLL", "httpd.exe"});
  disk.Add("C:\\Apache24\\bin\\b.dll", {"a.dll", "x.dll"});
  const std::vector<MissingDll> missing =
      MissingDlls(kProgram, ProgramImporting({"a.dll", "b.dll"}), ApacheSearch(), disk.IsFile(), disk.ReadImage());
  EXPECT_EQ(missing, (std::vector<MissingDll>{{"x.dll", "C:\\Apache24\\bin\\b.dll"}}));
  EXPECT_EQ(disk.Reads(), (std::vector<Text>{"C:\\Apache24\\bin\\a.dll", "C:\\Apache24\\bin\\b.dll"}));
}

// Chains and fans of DLLs beside the program are followed only so far.
TEST(MissingDlls, FollowingIsBounded) {
  Disk chain;
  for (int i = 0; i < 20; ++i) {
    chain.Add(ConcatText("C:\\Apache24\\bin\\d", std::to_string(i), ".dll"),
              {ConcatText("d", std::to_string(i + 1), ".dll"), "gone.dll"});
  }
  const std::vector<MissingDll> fromChain =
      MissingDlls(kProgram, ProgramImporting({"d0.dll"}), ApacheSearch(), chain.IsFile(), chain.ReadImage());
  EXPECT_EQ(chain.Reads().size(), static_cast<size_t>(kMaxFollowDepth));
  ASSERT_EQ(fromChain.size(), static_cast<size_t>(kMaxFollowDepth));
  EXPECT_EQ(fromChain.front(), (MissingDll{"gone.dll", "C:\\Apache24\\bin\\d0.dll"}));

  Disk fan;
  std::vector<Text> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back(ConcatText("f", std::to_string(i), ".dll"));
    fan.Add(ConcatText("C:\\Apache24\\bin\\", names.back()), {"gone.dll"});
  }
  const std::vector<MissingDll> fromFan =
      MissingDlls(kProgram, ProgramImporting(names), ApacheSearch(), fan.IsFile(), fan.ReadImage());
  EXPECT_EQ(fan.Reads().size(), kMaxFollowedDlls);
  EXPECT_EQ(fromFan.size(), kMaxFollowedDlls);
}

struct PathCase {
  Text value;
  std::vector<Text> folders;
};

TEST(SplitPathVariable, SeparatorsQuotesAndBlanks) {
  const PathCase cases[] = {
      {"C:\\Windows\\system32;C:\\Windows", {"C:\\Windows\\system32", "C:\\Windows"}},
      {" C:\\php ; ;;D:\\tools\\ ;", {"C:\\php", "D:\\tools\\"}},
      {"\tC:\\x\t", {"C:\\x"}},
      {"\"C:\\Program Files\\MySQL\\bin\";C:\\x", {"C:\\Program Files\\MySQL\\bin", "C:\\x"}},
      {"\"C:\\a;b\";C:\\c", {"C:\\a;b", "C:\\c"}},
      {" \" C:\\quoted blanks \" ", {"C:\\quoted blanks"}},
      {"\"C:\\unclosed;D:\\y", {"C:\\unclosed;D:\\y"}},
      {"C:\\软件\\php;D:\\表", {"C:\\软件\\php", "D:\\表"}},
      {"", {}},
      {";;;", {}},
      {"\"\";  ", {}},
  };
  for (const PathCase& c : cases) EXPECT_EQ(SplitPathVariable(c.value), c.folders) << c.value;
}

struct PackageCase {
  const char* dll;
  std::optional<RuntimePackageId> package;
};

TEST(RuntimePackageOf, VisualCppAndUniversalCRuntimes) {
  using enum RuntimePackageId;
  const PackageCase cases[] = {
      {"MSVCR71.dll", VisualCpp2003},
      {"msvcp80.dll", VisualCpp2005},
      {"MSVCR90.DLL", VisualCpp2008},
      {"msvcr100.dll", VisualCpp2010},
      {"MSVCP100.dll", VisualCpp2010},
      {"mfc100u.dll", VisualCpp2010},
      {"msvcr110.dll", VisualCpp2012},
      {"vcomp110.dll", VisualCpp2012},
      {"MSVCR120.dll", VisualCpp2013},
      {"msvcp120", VisualCpp2013},
      {"VCRUNTIME140.dll", VisualCpp2015To2022},
      {"vcruntime140_1.dll", VisualCpp2015To2022},
      {"MSVCP140.dll", VisualCpp2015To2022},
      {"MSVCP140_2.dll", VisualCpp2015To2022},
      {"msvcp140_atomic_wait.dll", VisualCpp2015To2022},
      {"concrt140.dll", VisualCpp2015To2022},
      {"VCCORLIB140.DLL", VisualCpp2015To2022},
      {"ucrtbase.dll", UniversalCRuntime},
      {"api-ms-win-crt-runtime-l1-1-0.dll", UniversalCRuntime},
      {"msvcrt.dll", std::nullopt},  // comes with Windows
      {"msvcp60.dll", std::nullopt},
      {"kernel32.dll", std::nullopt},
      {"api-ms-win-core-synch-l1-2-0.dll", std::nullopt},
      {"msvcr100d.dll", std::nullopt},  // debug runtimes come with Visual Studio only
      {"vcruntime140d.dll", std::nullopt},
      {"ucrtbased.dll", std::nullopt},
      {"msvcr140.dll", std::nullopt},
      {"msvcr1000.dll", std::nullopt},
      {"msvcr100.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const PackageCase& c : cases) {
    SCOPED_TRACE(c.dll);
    const std::optional<RuntimePackage> package = RuntimePackageOf(c.dll);
    ASSERT_EQ(package.has_value(), c.package.has_value());
    if (!package) continue;
    EXPECT_EQ(package->id, *c.package);
    EXPECT_FALSE(package->product.empty());
  }
  EXPECT_EQ(RuntimePackageOf("vcruntime140.dll")->product, "Microsoft Visual C++ 2015-2022 Redistributable");
  EXPECT_EQ(RuntimePackageOf("vcruntime140.dll")->year, 2015);
  EXPECT_EQ(RuntimePackageOf("msvcr110.dll")->year, 2012);
  EXPECT_NE(RuntimePackageOf("ucrtbase.dll")->product.find("KB2999226"), std::string_view::npos);
}

// The Visual C++ 2008 runtime of a VC9 Apache build lives in WinSxS or in
// a private assembly beside the program; found there through the seam, it
// is not missing.
TEST_F(SimulatedMachine, SideBySideRuntimes) {
  const Text winSxs = "C:\\Windows\\WinSxS";
  const Text x86Crt90 = winSxs + "\\x86_microsoft.vc90.crt_1fc8b3b9a1e18e3b_9.0.30729.6161_none_50934f2ebcb7eb57";
  const Text x86Crt80 = winSxs + "\\x86_microsoft.vc80.crt_1fc8b3b9a1e18e3b_8.0.50727.6195_none_d09154e044272b9a";
  const Text amd64Crt90 = winSxs + "\\amd64_microsoft.vc90.crt_1fc8b3b9a1e18e3b_9.0.30729.6161_none_08e61857a83bc251";
  for (const Text& folder : {x86Crt90, x86Crt80, amd64Crt90}) sim::CreateDirectories(folder);
  sim::CreateDirectories(winSxs + "\\x86_policy.9.0.microsoft.vc90.crt_1fc8b3b9a1e18e3b_9.0.30729.6161_none_1");
  sim::CreateDirectories(winSxs + "\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0.7601.17514_none_1");
  sim::CreateFile(x86Crt90 + "\\msvcr90.dll", "MZ");
  sim::CreateFile(x86Crt80 + "\\msvcr80.dll", "MZ");
  sim::CreateDirectories("C:\\Apache22\\bin\\Microsoft.VC90.CRT");
  sim::CreateFile("C:\\Apache22\\bin\\Microsoft.VC90.CRT\\msvcp90.dll", "MZ");

  EXPECT_EQ(SideBySideRuntimeFolders("C:\\Windows", "C:\\Apache22\\bin", false),
            (std::vector<Text>{x86Crt80, x86Crt90, "C:\\Apache22\\bin\\Microsoft.VC90.CRT"}));
  EXPECT_EQ(SideBySideRuntimeFolders("C:\\Windows", "D:\\none", true), (std::vector<Text>{amd64Crt90}));
  EXPECT_TRUE(SideBySideRuntimeFolders("", "", false).empty());

  DllSearch search;
  search.programFolder = "C:\\Apache22\\bin";
  search.systemFolder = "C:\\Windows\\System32";
  search.windowsFolder = "C:\\Windows";
  search.sideBySideFolders = SideBySideRuntimeFolders("C:\\Windows", "C:\\Apache22\\bin", false);
  const ProgramImage httpd = ProgramImporting({"MSVCR90.dll", "MSVCP90.dll", "MSVCR80.dll", "MFC90.dll"});
  EXPECT_EQ(MissingDlls("C:\\Apache22\\bin\\httpd.exe", httpd, search, IsFile, ReadProgramImage),
            (std::vector<MissingDll>{{"MFC90.dll", "C:\\Apache22\\bin\\httpd.exe"}}));
}

}  // namespace
