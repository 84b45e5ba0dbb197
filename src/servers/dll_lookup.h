// Looking up a program's DLLs as the Windows loader does before the program
// starts, and naming the runtime package that installs a DLL.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/program_image.h"
#include "support/text.h"

// Where the loader looks for the DLLs a program imports, in its order.
struct DllSearch {
  Text programFolder;  // the folder of the program being started
  // The system folder of the program's bitness: System32, or SysWOW64 for
  // a 32-bit program on 64-bit Windows.
  Text systemFolder;
  Text windowsFolder;
  std::vector<Text> pathFolders;  // the PATH of the environment the program starts in
  // Folders of side-by-side assemblies (SideBySideRuntimeFolders): the
  // Visual C++ 2005 and 2008 runtimes live there, bound through the
  // program's manifest rather than found on the search path. Looked in
  // last.
  std::vector<Text> sideBySideFolders;
};

// The folders of a PATH value: ';'-separated, a quoted stretch may hold
// ';'; quotes removed, blanks around a folder trimmed, empty ones dropped.
std::vector<Text> SplitPathVariable(const Text& path);

// The Visual C++ 2005 and 2008 runtime assemblies the system holds for
// programs of that bitness (windowsFolder\WinSxS\x86_microsoft.vc90.crt_...
// and the like), and those kept privately in the program's folder
// (programFolder\Microsoft.VC90.CRT), as full paths; read through
// support/files.h.
std::vector<Text> SideBySideRuntimeFolders(const Text& windowsFolder, const Text& programFolder, bool program64Bit);

struct MissingDll {
  Text name;      // as the import names it
  Text neededBy;  // the file whose import names it
  friend bool operator==(const MissingDll&, const MissingDll&) = default;
};

// The most DLLs of the program's folder followed, and how deep.
inline constexpr size_t kMaxFollowedDlls = 256;
inline constexpr int kMaxFollowDepth = 8;

// The DLLs the program imports that no folder holds, looked for with
// isFile in the loader's order (program folder, system folder, Windows
// folder, PATH, then the side-by-side folders); a name without an
// extension is looked for with ".dll", a name with an absolute path only
// there.
//
// API sets (api-ms-win-*, ext-ms-*) and the system's known DLLs (kernel32,
// user32, advapi32, ntdll, ws2_32, ...: a fixed list) count as present,
// but for the C runtime's api-ms-win-crt-*: on Windows before 10 those are
// files of the Universal C Runtime update, so they are present when found
// in a folder or when the system folder holds ucrtbase.dll.
//
// DLLs found in the program's own folder are followed in turn, their
// images read with readImage and their imports checked the same way (each
// file once, at most kMaxFollowedDlls files and kMaxFollowDepth links from
// the program), so that libapr-1.dll next to httpd.exe needing
// VCRUNTIME140.dll is reported as needed by libapr-1.dll. A DLL found
// elsewhere is taken as it is.
//
// The result is in the order the files were checked (the program first,
// then breadth first), each file's missing DLLs in its import order.
std::vector<MissingDll> MissingDlls(const Text& programPath, const ProgramImage& image, const DllSearch& search,
                                    const std::function<bool(const Text&)>& isFile,
                                    const std::function<ProgramImage(const Text&)>& readImage);

// The runtime packages that install the Visual C++ and C runtime DLLs.
enum class RuntimePackageId {
  VisualCpp2003,
  VisualCpp2005,
  VisualCpp2008,
  VisualCpp2010,
  VisualCpp2012,
  VisualCpp2013,
  VisualCpp2015To2022,
  UniversalCRuntime,  // the Universal C Runtime update (KB2999226); built into Windows 10 and later
};

struct RuntimePackage {
  RuntimePackageId id;
  std::string_view product;  // ASCII, e.g. "Microsoft Visual C++ 2015-2022 Redistributable"
  int year;                  // of the Visual Studio release it came with (2015 for 2015-2022 and the UCRT)
  friend bool operator==(const RuntimePackage&, const RuntimePackage&) = default;
};

// The package that installs a DLL, its name in any letter case with or
// without ".dll": msvcr/msvcp/mfc/vcomp 71 to 120 and vcruntime140(_1),
// msvcp140(_1, _2, ...), concrt140, vccorlib140 and the like map to the
// Visual C++ Redistributable of their version; ucrtbase and
// api-ms-win-crt-* to the Universal C Runtime. Nothing for any other DLL,
// the debug runtimes (msvcr100d, vcruntime140d, ucrtbased) included: no
// package installs those.
std::optional<RuntimePackage> RuntimePackageOf(std::string_view dllName);
