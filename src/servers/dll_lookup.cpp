#include "servers/dll_lookup.h"

#include <algorithm>

#include "servers/server_files.h"

namespace {

// DLLs of every Windows since XP that the system loads from its own folder
// whatever the program's folder or PATH hold (the KnownDLLs and the core
// libraries beside them), upper-cased.
constexpr std::string_view kKnownDlls[] = {
    "ADVAPI32.DLL", "COMCTL32.DLL", "COMDLG32.DLL", "CRYPT32.DLL",  "GDI32.DLL",    "IMAGEHLP.DLL",
    "IMM32.DLL",    "IPHLPAPI.DLL", "KERNEL32.DLL", "KERNELBASE.DLL", "MSVCRT.DLL", "MSWSOCK.DLL",
    "NETAPI32.DLL", "NTDLL.DLL",    "OLE32.DLL",    "OLEAUT32.DLL", "PSAPI.DLL",    "RPCRT4.DLL",
    "SECUR32.DLL",  "SETUPAPI.DLL", "SHELL32.DLL",  "SHLWAPI.DLL",  "USER32.DLL",   "USERENV.DLL",
    "VERSION.DLL",  "WINMM.DLL",    "WLDAP32.DLL",  "WS2_32.DLL",   "WSOCK32.DLL",
};

constexpr std::string_view kCrtApiSetPrefix = "API-MS-WIN-CRT-";

bool IsKnownDll(std::string_view upperName) {
  return std::find(std::begin(kKnownDlls), std::end(kKnownDlls), upperName) != std::end(kKnownDlls);
}

bool IsApiSet(std::string_view upperName) {
  return StartsWith(upperName, "API-MS-WIN-") || StartsWith(upperName, "EXT-MS-");
}

// Looks for DLLs in the folders of a search, in the loader's order.
class DllFolders {
 public:
  DllFolders(const DllSearch& search, const std::function<bool(const Text&)>& isFile)
      : isFile_(isFile), systemFolder_(search.systemFolder) {
    folders_.push_back(search.programFolder);
    folders_.push_back(search.systemFolder);
    folders_.push_back(search.windowsFolder);
    folders_.insert(folders_.end(), search.pathFolders.begin(), search.pathFolders.end());
    folders_.insert(folders_.end(), search.sideBySideFolders.begin(), search.sideBySideFolders.end());
  }

  struct Found {
    Text path;
    bool inProgramFolder = false;
  };

  // The first folder's file of that name; a name with an absolute path
  // only there.
  std::optional<Found> Find(const Text& fileName) const {
    if (IsAbsoluteWindowsPath(fileName)) {
      if (isFile_(fileName)) return Found{fileName, false};
      return std::nullopt;
    }
    for (size_t i = 0; i < folders_.size(); ++i) {
      if (folders_[i].empty()) continue;
      Text path = ResolveWindowsPath(folders_[i], fileName);
      if (isFile_(path)) return Found{std::move(path), i == 0};
    }
    return std::nullopt;
  }

  // Whether the system folder holds the file.
  bool InSystemFolder(const Text& fileName) const {
    return !systemFolder_.empty() && isFile_(ResolveWindowsPath(systemFolder_, fileName));
  }

 private:
  const std::function<bool(const Text&)>& isFile_;
  Text systemFolder_;
  std::vector<Text> folders_;  // program, system, Windows, PATH, side-by-side
};

// A file whose imports are to be checked, and its distance from the
// program.
struct PendingFile {
  Text path;
  int depth = 0;
};

}  // namespace

std::vector<Text> SplitPathVariable(const Text& path) {
  std::vector<Text> folders;
  Text folder;
  auto endFolder = [&] {
    Text trimmed(Trimmed(folder, " \t"));
    if (!trimmed.empty()) folders.push_back(std::move(trimmed));
    folder.clear();
  };
  bool quoted = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsLeadByte(c) && i + 1 < path.size()) {
      folder += c;
      folder += path[++i];
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      endFolder();
    } else {
      folder += c;
    }
  }
  endFolder();
  return folders;
}

std::vector<MissingDll> MissingDlls(const Text& programPath, const ProgramImage& image, const DllSearch& search,
                                    const std::function<bool(const Text&)>& isFile,
                                    const std::function<ProgramImage(const Text&)>& readImage) {
  const DllFolders folders(search, isFile);
  std::optional<bool> universalCRuntimeInstalled;
  auto crtApiSetPresent = [&] {
    if (!universalCRuntimeInstalled) universalCRuntimeInstalled = folders.InSystemFolder("ucrtbase.dll");
    return *universalCRuntimeInstalled;
  };

  std::vector<MissingDll> missing;
  TextSet seenFiles;
  seenFiles.Insert(NormalisedPath(programPath));
  std::vector<PendingFile> pending;  // a queue: read from `next` on
  size_t next = 0;
  auto checkImports = [&](const Text& path, const std::vector<Text>& imports, int depth) {
    for (const Text& name : imports) {
      const Text upperName = ToUpper(name);
      const bool crtApiSet = StartsWith(upperName, kCrtApiSetPrefix);
      if (IsKnownDll(upperName) || (IsApiSet(upperName) && !crtApiSet)) continue;
      const Text fileName = HasExtension(name) ? name : ConcatText(name, ".dll");
      const std::optional<DllFolders::Found> found = folders.Find(fileName);
      if (!found) {
        if (!(crtApiSet && crtApiSetPresent())) missing.push_back({name, path});
        continue;
      }
      const bool mayFollow = depth < kMaxFollowDepth && seenFiles.Size() <= kMaxFollowedDlls;
      if (found->inProgramFolder && mayFollow && seenFiles.Insert(NormalisedPath(found->path))) {
        pending.push_back({found->path, depth + 1});
      }
    }
  };

  checkImports(programPath, image.imports, 0);
  while (next < pending.size()) {
    const PendingFile file = std::move(pending[next++]);
    // One image at a time, read when its turn comes.
    checkImports(file.path, readImage(file.path).imports, file.depth);
  }
  return missing;
}

std::optional<RuntimePackage> RuntimePackageOf(std::string_view dllName) {
  using enum RuntimePackageId;
  static constexpr RuntimePackage kPackages[] = {
      {VisualCpp2003, "Microsoft Visual C++ .NET 2003 Runtime", 2003},
      {VisualCpp2005, "Microsoft Visual C++ 2005 Redistributable", 2005},
      {VisualCpp2008, "Microsoft Visual C++ 2008 Redistributable", 2008},
      {VisualCpp2010, "Microsoft Visual C++ 2010 Redistributable", 2010},
      {VisualCpp2012, "Microsoft Visual C++ 2012 Redistributable", 2012},
      {VisualCpp2013, "Microsoft Visual C++ 2013 Redistributable", 2013},
      {VisualCpp2015To2022, "Microsoft Visual C++ 2015-2022 Redistributable", 2015},
      {UniversalCRuntime, "Update for Universal C Runtime in Windows (KB2999226)", 2015},
  };
  auto package = [](RuntimePackageId id) {
    return *std::find_if(std::begin(kPackages), std::end(kPackages), [id](const RuntimePackage& p) { return p.id == id; });
  };

  Text name = ToUpper(dllName);
  if (EndsWith(name, ".DLL")) name.resize(name.size() - 4);
  if (HasExtension(name)) return std::nullopt;
  if (name == "UCRTBASE" || StartsWith(name, kCrtApiSetPrefix)) return package(UniversalCRuntime);

  // The DLLs of Visual C++ 2015 to 2022, which share one package.
  static constexpr std::string_view kVersion140Names[] = {
      "VCRUNTIME140", "VCRUNTIME140_1",       "VCRUNTIME140_THREADS", "MSVCP140",  "MSVCP140_1",
      "MSVCP140_2",   "MSVCP140_ATOMIC_WAIT", "MSVCP140_CODECVT_IDS", "CONCRT140", "VCCORLIB140",
      "VCOMP140",     "VCAMP140",             "MFC140",               "MFC140U",   "MFCM140",
      "MFCM140U",
  };
  if (std::find(std::begin(kVersion140Names), std::end(kVersion140Names), name) != std::end(kVersion140Names)) {
    return package(VisualCpp2015To2022);
  }

  // Before 2015 each version's DLLs end with its number (MFC's with a U
  // after it for the Unicode build).
  struct Version {
    std::string_view digits;
    RuntimePackageId id;
  };
  static constexpr Version kVersions[] = {
      {"71", VisualCpp2003},   {"80", VisualCpp2005},  {"90", VisualCpp2008},
      {"100", VisualCpp2010},  {"110", VisualCpp2012}, {"120", VisualCpp2013},
  };
  static constexpr std::string_view kStems[] = {"MSVCR", "MSVCP", "MSVCM", "MFC", "MFCM", "VCOMP", "ATL"};
  for (const std::string_view stem : kStems) {
    if (!StartsWith(name, stem)) continue;
    std::string_view rest = std::string_view(name).substr(stem.size());
    if (StartsWith(stem, "MFC") && EndsWith(rest, "U")) rest.remove_suffix(1);
    for (const Version& version : kVersions) {
      if (rest == version.digits) return package(version.id);
    }
  }
  return std::nullopt;
}
