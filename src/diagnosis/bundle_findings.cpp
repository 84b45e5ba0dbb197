#include <string>

#include "bundle/service_setup.h"
#include "diagnosis/finding_parts.h"
#include "diagnosis/report.h"
#include "svcctl/scm.h"
#include "support/files.h"
#include "support/machine.h"
#include "support/system.h"

namespace {

Text CandidateList() {
  Text list;
  for (const CandidateRoot& candidate : kCandidateRoots) list = ConcatText(list, list.empty() ? "" : "、", candidate.stored);
  return list;
}

Finding RootFinding(const Bundle& bundle, const FrontState& front) {
  if (bundle.root.empty()) {
    const bool chosen = bundle.origin == RootOrigin::Chosen;
    return {Subject::Bundle, Severity::Problem, FindingCode::BundleNoRoot,
            chosen ? ConcatText("没有选择Vemtra目录。", ChooseRootAdvice(front))
                   : ConcatText("没有找到Vemtra目录（找过 ", CandidateList(), "）。", ChooseRootAdvice(front)),
            {{EvidenceKey::Candidates, CandidateList()}}};
  }
  std::vector<Evidence> evidence{{EvidenceKey::Root, bundle.root}};
  if (bundle.root.find('?') != Text::npos) {
    // No path holds '?': it stands for a character that the ANSI code page
    // cannot hold, lost when the name was converted.
    return {Subject::Bundle, Severity::Problem, FindingCode::BundleRootUnrepresentable,
            ConcatText("Vemtra目录的名字里有当前代码页（GBK）表示不了的字符（这里显示为“?”）：", bundle.root,
                       "。本程序和服务管理器都用这个代码页，找不到这个目录。请把目录改名，只用中文、英文字母和数字。"),
            evidence};
  }
  if (!IsDirectory(bundle.root)) {
    return {Subject::Bundle, Severity::Problem, FindingCode::BundleRootMissing, ConcatText("Vemtra目录不存在：", bundle.root),
            evidence};
  }
  switch (bundle.origin) {
    case RootOrigin::Candidate:
      evidence.push_back({EvidenceKey::Origin, "candidate"});
      evidence.push_back({EvidenceKey::Candidate, Number(bundle.candidate + 1)});
      break;
    case RootOrigin::Chosen:
      evidence.push_back({EvidenceKey::Origin, "chosen"});
      break;
    case RootOrigin::CommandLine:
      evidence.push_back({EvidenceKey::Origin, "command-line"});
      break;
    case RootOrigin::None:
      break;
  }
  return {Subject::Bundle, Severity::Ok, FindingCode::BundleRoot,
          ConcatText("Vemtra目录：", bundle.root, "（", RootOriginText(bundle), "）"), evidence};
}

Finding LayoutFinding(const Bundle& bundle) {
  if (bundle.generation == Generation::Unknown) {
    return {Subject::Bundle, Severity::Problem, FindingCode::BundleNoLayout,
            ConcatText(bundle.root, " 下既没有Extensions（8.0后的布局）也没有DIRAvizaver（8.0前的布局），认不出是哪一版。"),
            {{EvidenceKey::Root, bundle.root}}};
  }
  const Text marker = MarkerFolderOf(bundle.root, bundle.generation);
  const Text generation = GenerationName(bundle.generation);
  if (!IsDirectory(marker)) {
    return {Subject::Bundle, Severity::Warning, FindingCode::BundleLayoutChosen,
            ConcatText("选择的布局是", generation, "，但目录里没有 ", marker, "。"),
            {{EvidenceKey::Generation, generation}, {EvidenceKey::Expected, marker}}};
  }
  return {Subject::Bundle, Severity::Ok, FindingCode::BundleLayout, ConcatText("布局：", generation, "（", marker, "）"),
          {{EvidenceKey::Generation, generation}, {EvidenceKey::Path, marker}}};
}

void AddServerDirFindings(const Bundle& bundle, const ServerTraits& traits, const FrontState& front,
                          Findings& findings) {
  const Text& dir = traits.DirectoryIn(bundle);
  if (dir.empty()) {
    const Text expected = traits.ExpectedDirectoryIn(bundle);
    AddFinding(findings, Subject::Bundle, Severity::Problem, traits.dirCodes.missing,
                        ConcatText("没有找到", traits.title, "目录", expected.empty() ? "" : "（应是 ",
                                   expected, expected.empty() ? "" : "）", "。"),
                        {{EvidenceKey::Expected, expected}});
    return;
  }
  if (!bundle.root.empty() && !IsPathInside(dir, bundle.root)) {
    AddFinding(findings, Subject::Bundle, Severity::Warning, traits.dirCodes.elsewhere,
                        ConcatText(traits.title, "目录不在当前Vemtra目录下，可能是之前的目录留下的：", dir,
                                   "。", front.wording->autoStartName, "会安装这里的",
                                   traits.title, "。"),
                        {{EvidenceKey::Path, dir}, {EvidenceKey::Root, bundle.root}});
  } else {
    AddFinding(findings, Subject::Bundle, Severity::Ok, traits.dirCodes.found,
                        ConcatText(traits.title, "目录：", dir), {{EvidenceKey::Path, dir}});
  }
  const Text installer = InstallerPath(dir, traits.installer);
  if (installer.size() > kLongestProgramPath) {
    AddFinding(findings, Subject::Bundle, Severity::Problem, traits.dirCodes.pathTooLong,
                        ConcatText(traits.title, "安装程序的路径有 ", Number(installer.size()),
                                   " 个字符，超过了Windows允许的", Number(kLongestProgramPath),
                                   "个：安装程序无法运行，服务也无法从这里启动。请把Vemtra目录移到短一些的路径下（如 C:\\vemtra_pro）。"),
                        {{EvidenceKey::Installer, installer}, {EvidenceKey::PathLength, Number(installer.size())}});
  } else if (!IsFile(installer)) {
    AddFinding(findings, Subject::Bundle, Severity::Problem, traits.dirCodes.installerMissing,
                        ConcatText(traits.title, "目录里没有安装程序 ", installer, "，无法安装服务。"),
                        {{EvidenceKey::Installer, installer}});
  } else {
    AddFinding(findings, Subject::Bundle, Severity::Ok, traits.dirCodes.installer,
                        ConcatText(traits.title, "安装程序：", installer), {{EvidenceKey::Installer, installer}});
  }
}

void AddAdminFolderFinding(const Bundle& bundle, Findings& findings) {
  const Text folder = AdminFolderIn(bundle.root, bundle.generation);
  if (folder.empty() || bundle.root.empty()) return;
  const Text address = bundle.AdminAddress();
  if (IsDirectory(folder)) {
    AddFinding(findings, Subject::Bundle, Severity::Ok, FindingCode::BundleAdmin,
                        ConcatText("phpMyAdmin目录：", folder, "（网址 ", address, "）"),
                        {{EvidenceKey::Path, folder}, {EvidenceKey::Address, address}});
  } else {
    AddFinding(findings, Subject::Bundle, Severity::Warning, FindingCode::BundleAdminMissing,
                        ConcatText("没有找到phpMyAdmin目录 ", folder, "，打开 ", address, " 可能看不到页面。"),
                        {{EvidenceKey::Expected, folder}, {EvidenceKey::Address, address}});
  }
}

}  // namespace

Finding RightsFinding(const FrontState& front) {
  const CallResult rights = ServiceController().CanCreateServices();
  if (rights) {
    return {Subject::Rights, Severity::Ok, FindingCode::RightsAdmin, "有管理员权限：可以安装、启动、停止和卸载服务。", {}};
  }
  if (rights.Error() != scm::kErrorAccessDenied) {
    // Not a refusal of the right: the manager did not answer.
    const Text reason = SystemErrorText(rights.Error());
    return {Subject::Rights, Severity::Problem, FindingCode::RightsUnknown,
            ConcatText("问不到服务管理器（错误 ", Number(rights.Error()), reason.empty() ? Text() : "：",
                       WithoutFinalStop(reason), "），不知道有没有管理员权限。"),
            {{EvidenceKey::Error, Number(rights.Error())}}};
  }
  return {Subject::Rights, Severity::Problem, FindingCode::RightsNoAdmin,
          ConcatText("没有管理员权限（错误 ", Number(rights.Error()),
                     "）：安装、启动、停止和卸载服务都会失败。", AdministratorAdvice(front)),
          {{EvidenceKey::Error, Number(rights.Error())}}};
}

// A root whose name the service manager would change: it expands %NAME%
// in a registered program path when it starts the service.
void AddRootExpansionFinding(const Bundle& bundle, Findings& findings) {
  const Text expanded = ExpandEnvironment(bundle.root);
  if (bundle.root.empty() || expanded == bundle.root) return;
  AddFinding(findings, Subject::Bundle, Severity::Problem, FindingCode::BundleRootPercent,
                      ConcatText("Vemtra目录的名字里有 %…%：", bundle.root,
                                 "。服务管理器启动服务时会把它当作环境变量换掉（成了 ", Shortened(expanded, 80),
                                 "），服务将启动不了。请把目录改名，去掉名字里的 % 号。"),
                      {{EvidenceKey::Root, bundle.root}, {EvidenceKey::ExpandedProgram, expanded}});
}

void AddBundleFindings(const Bundle& bundle, const FrontState& front, Findings& findings) {
  findings.push_back(RootFinding(bundle, front));
  AddRootExpansionFinding(bundle, findings);
  const bool rootExists = !bundle.root.empty() && IsDirectory(bundle.root);
  if (rootExists) findings.push_back(LayoutFinding(bundle));
  for (Server server : kServers) {
    const ServerTraits& traits = TraitsOf(server);
    // Without a root the directories may still be left from an earlier one.
    if (rootExists || !traits.DirectoryIn(bundle).empty()) AddServerDirFindings(bundle, traits, front, findings);
  }
  if (rootExists) AddAdminFolderFinding(bundle, findings);
}
