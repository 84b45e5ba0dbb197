#include <algorithm>
#include <map>
#include <string>

#include "diagnosis/finding_parts.h"
#include "diagnosis/program_paths.h"
#include "servers/dll_lookup.h"
#include "servers/program_image.h"
#include "support/files.h"

namespace {

// At most this many missing DLLs are named.
constexpr size_t kMostMissingDlls = 3;
// At most this many of Apache's modules are checked for their DLLs (a
// real bundle loads a few dozen).
constexpr size_t kMostModulesChecked = 256;

// The images of one diagnosis's programs, modules and DLLs, each file read
// once however many files need it.
class ImageReader {
 public:
  const ProgramImage& Read(const Text& path) {
    const Text key = NormalisedPath(path);
    const auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    return images_.emplace(key, ReadProgramImage(path)).first->second;
  }

 private:
  std::map<Text, ProgramImage> images_;  // by normalised path; a map keeps the references given out
};

// The way out once the program's place is mended: a registered service must
// be installed again, a missing one simply installed.
Text ThenInstallAgain(bool registered, const FrontState& front) {
  return registered ? RemoveThenAutoStartAdvice(front) : ConcatText("再", AutoStartAction(front), "。");
}

DllSearch SearchFor(const Text& program, bool program64Bit, const SystemInfo& system) {
  DllSearch search;
  search.programFolder = ParentFolder(program);
  search.systemFolder = program64Bit || !system.windowsIs64Bit ? system.systemFolder : system.system32BitFolder;
  search.windowsFolder = system.windowsFolder;
  search.pathFolders = SplitPathVariable(EnvironmentVariable("PATH").value_or(Text()));
  search.sideBySideFolders = SideBySideRuntimeFolders(system.windowsFolder, search.programFolder, program64Bit);
  return search;
}

void AddMissingDllFindings(const ServerTraits& traits, const Text& program, const ProgramImage& image,
                           DllSearch search, ImageReader& images, Findings& findings) {
  const bool is64Bit = Is64BitMachine(image.machine);
  std::vector<MissingDll> missing =
      MissingDlls(program, image, search, IsFile, [&images](const Text& path) { return images.Read(path); });
  if (missing.size() > kMostMissingDlls) missing.resize(kMostMissingDlls);
  for (const MissingDll& dll : missing) {
    std::vector<Evidence> evidence{{EvidenceKey::MissingDll, dll.name}, {EvidenceKey::NeededBy, dll.neededBy}};
    Text remedy;
    if (std::optional<RuntimePackage> package = RuntimePackageOf(dll.name)) {
      const Text product = ConcatText(Text(package->product), "（", is64Bit ? "x64" : "x86", "）");
      evidence.push_back({EvidenceKey::Runtime, product});
      remedy = ConcatText("请安装微软的 ", product, "，再试。");
    } else {
      remedy = ConcatText("请把它放回 ", search.programFolder, "（重新解压Vemtra），再试。");
    }
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ProgramDllMissing,
                        ConcatText(LastPathPart(dll.neededBy), " 需要的 ", dll.name,
                                   " 在这台电脑上找不到（程序目录、系统目录和 PATH 里都没有），Windows不让它启动。", remedy),
                        evidence);
  }
}

// The machine type and the DLLs of a program file that exists; false when
// it is no program that this Windows could start.
bool AddImageFindings(const ServerTraits& traits, const Text& program, const ProgramImage& image,
                      const SystemInfo& system, ImageReader& images, Findings& findings) {
  if (image.problem != ImageProblem::None && image.problem != ImageProblem::BadImportTable) {
    if (image.problem == ImageProblem::Unreadable) return false;  // a file that cannot be read says nothing
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ProgramNotAProgram,
                        ConcatText(program, " 不是能运行的Windows程序（文件可能不完整或已损坏）。请重新解压Vemtra。"),
                        {{EvidenceKey::Program, program}});
    return false;
  }
  if (!RunsOn(image.machine, system.windowsIs64Bit)) {
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ProgramWrongMachine,
                        ConcatText(program,
                                   Is64BitMachine(image.machine) ? " 是64位程序，这台32位Windows运行不了它。请换用32位的Vemtra。"
                                                                 : " 是为别的处理器编译的程序，这台Windows运行不了它。"),
                        {{EvidenceKey::Program, program}, {EvidenceKey::Machine, Number(image.machine)}});
    return false;
  }
  AddMissingDllFindings(traits, program, image, SearchFor(program, Is64BitMachine(image.machine), system), images,
                        findings);
  return true;
}

}  // namespace

Text Shortened(const Text& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = 0;
  while (end < bytes) end += static_cast<unsigned char>(text[end]) >= 0x80 && end + 1 < text.size() ? 2 : 1;
  return ConcatText(text.substr(0, end), "…");
}

void AddProgramFindings(const ServerTraits& traits, const ServerFilesView& view, const Text& binaryPath,
                        const SystemInfo& system, const FrontState& front, Findings& findings) {
  const Text& program = view.program;
  if (program.empty()) return;
  const Text written = view.registered ? ProgramOfCommandLine(binaryPath) : program;
  if (written != program && !IsFile(program)) {
    findings.push_back(
        {traits.subject, Severity::Problem, FindingCode::ProgramPathExpanded,
         ConcatText("服务注册的程序路径 ", written,
                    " 里有 %…%：服务管理器启动服务时会把它当作环境变量换掉，要运行的程序就成了 ", Shortened(program, 80),
                    "，它不存在（错误 2）。请把Vemtra目录改名，去掉名字里的 % 号；", ThenInstallAgain(true, front)),
         {{EvidenceKey::BinaryPath, binaryPath}, {EvidenceKey::ExpandedProgram, program}}});
    return;
  }
  if (program.size() > kLongestProgramPath) {
    findings.push_back(
        {traits.subject, Severity::Problem, FindingCode::ProgramPathTooLong,
         ConcatText("程序路径有 ", Number(program.size()), " 个字符，超过了Windows允许的", Number(kLongestProgramPath),
                    "个：系统无法从这里启动它。请把Vemtra目录移到短一些的路径下（如 C:\\vemtra_pro）；",
                    ThenInstallAgain(view.registered, front)),
         {{EvidenceKey::Program, program}, {EvidenceKey::PathLength, Number(program.size())}}});
    return;
  }
  if (!IsFile(program)) {
    // An installer that is missing is the bundle's finding already.
    if (view.registered) {
      AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ProgramMissing,
                          ConcatText("服务要运行的程序不存在：", program, "。", ThenInstallAgain(true, front)),
                          {{EvidenceKey::Program, program}});
    }
    return;
  }
  ImageReader images;
  const ProgramImage& httpd = images.Read(program);
  if (!AddImageFindings(traits, program, httpd, system, images, findings)) return;
  if (!view.apache) return;
  // Apache's modules are loaded at its start: each must run beside httpd
  // and find its DLLs.
  const std::vector<ApacheModule>& modules = view.apache->modules;
  if (modules.size() > kMostModulesChecked) {
    AddFinding(findings, traits.subject, Severity::Warning, FindingCode::ApacheModulesNotChecked,
               ConcatText("配置加载了 ", Number(modules.size()), " 个模块，本程序只检查了前 ",
                          Number(kMostModulesChecked), " 个需要的DLL。"),
               {});
  }
  for (size_t i = 0; i < modules.size() && i < kMostModulesChecked; ++i) {
    const ApacheModule& module = modules[i];
    const Text& file = module.file.path;
    if (file.empty() || !IsFile(file)) continue;  // a missing module is the configuration's finding
    const ProgramImage& image = images.Read(file);
    if (image.problem != ImageProblem::None && image.problem != ImageProblem::BadImportTable) continue;
    if (image.machine != httpd.machine) {
      AddFinding(findings, traits.subject, Severity::Problem, FindingCode::ApacheModuleWrongMachine,
                          ConcatText("模块 ", file, " 和 httpd.exe 不是同一种（32位/64位）程序，Apache加载不了它（",
                                     module.file.where.file, " 第 ", Number(module.file.where.line), " 行）。"),
                          {{EvidenceKey::Module, file}, {EvidenceKey::ConfigLine, module.file.where.text}});
      continue;
    }
    DllSearch search = SearchFor(file, Is64BitMachine(image.machine), system);
    // The module's own folder first, then httpd's.
    search.pathFolders.insert(search.pathFolders.begin(), ParentFolder(program));
    AddMissingDllFindings(traits, file, image, search, images, findings);
  }
}
