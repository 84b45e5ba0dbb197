#include <string>

#include "bundle/service_setup.h"
#include "diagnosis/finding_parts.h"
#include "diagnosis/report.h"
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
    return {Subject::Bundle, Severity::Problem, "bundle-no-root",
            chosen ? ConcatText("没有选择Vemtra目录。", ChooseRootAdvice(front))
                   : ConcatText("没有找到Vemtra目录（找过 ", CandidateList(), "）。", ChooseRootAdvice(front)),
            {{"candidates", CandidateList()}}};
  }
  std::vector<Evidence> evidence{{"root", bundle.root}};
  if (bundle.root.find('?') != Text::npos) {
    // No path holds '?': it stands for a character that the ANSI code page
    // cannot hold, lost when the name was converted.
    return {Subject::Bundle, Severity::Problem, "bundle-root-unrepresentable",
            ConcatText("Vemtra目录的名字里有当前代码页（GBK）表示不了的字符（这里显示为“?”）：", bundle.root,
                       "。本程序和服务管理器都用这个代码页，找不到这个目录。请把目录改名，只用中文、英文字母和数字。"),
            evidence};
  }
  if (!IsDirectory(bundle.root)) {
    return {Subject::Bundle, Severity::Problem, "bundle-root-missing", ConcatText("Vemtra目录不存在：", bundle.root),
            evidence};
  }
  switch (bundle.origin) {
    case RootOrigin::Candidate:
      evidence.push_back({"origin", "candidate"});
      evidence.push_back({"candidate", Number(bundle.candidate + 1)});
      break;
    case RootOrigin::Chosen:
      evidence.push_back({"origin", "chosen"});
      break;
    case RootOrigin::CommandLine:
      evidence.push_back({"origin", "command-line"});
      break;
    case RootOrigin::None:
      break;
  }
  return {Subject::Bundle, Severity::Ok, "bundle-root",
          ConcatText("Vemtra目录：", bundle.root, "（", RootOriginText(bundle), "）"), evidence};
}

Finding LayoutFinding(const Bundle& bundle) {
  if (bundle.generation == Generation::Unknown) {
    return {Subject::Bundle, Severity::Problem, "bundle-no-layout",
            ConcatText(bundle.root, " 下既没有Extensions（8.0后的布局）也没有DIRAvizaver（8.0前的布局），认不出是哪一版。"),
            {{"root", bundle.root}}};
  }
  const Text marker = MarkerFolderOf(bundle.root, bundle.generation);
  const Text generation = GenerationName(bundle.generation);
  if (!IsDirectory(marker)) {
    return {Subject::Bundle, Severity::Warning, "bundle-layout-chosen",
            ConcatText("选择的布局是", generation, "，但目录里没有 ", marker, "。"),
            {{"generation", generation}, {"expected", marker}}};
  }
  return {Subject::Bundle, Severity::Ok, "bundle-layout", ConcatText("布局：", generation, "（", marker, "）"),
          {{"generation", generation}, {"path", marker}}};
}

void AddServerDirFindings(const Bundle& bundle, const ServerTraits& traits, const FrontState& front,
                          Findings& findings) {
  const Text& dir = traits.DirectoryIn(bundle);
  if (dir.empty()) {
    const Text expected = traits.ExpectedDirectoryIn(bundle);
    AddFinding(findings, Subject::Bundle, Severity::Problem, traits.dirCodes.missing,
                        ConcatText("没有找到", traits.title, "目录", expected.empty() ? "" : "（应是 ",
                                   expected, expected.empty() ? "" : "）", "。"),
                        {{"expected", expected}});
    return;
  }
  if (!bundle.root.empty() && !IsPathInside(dir, bundle.root)) {
    AddFinding(findings, Subject::Bundle, Severity::Warning, traits.dirCodes.elsewhere,
                        ConcatText(traits.title, "目录不在当前Vemtra目录下，可能是之前的目录留下的：", dir,
                                   "。", front.front == Front::Window ? "“自启”" : "“vemtra-ctl autostart”", "会安装这里的",
                                   traits.title, "。"),
                        {{"path", dir}, {"root", bundle.root}});
  } else {
    AddFinding(findings, Subject::Bundle, Severity::Ok, traits.dirCodes.found,
                        ConcatText(traits.title, "目录：", dir), {{"path", dir}});
  }
  const Text installer = InstallerPath(dir, traits.installer);
  if (installer.size() > kLongestProgramPath) {
    AddFinding(findings, Subject::Bundle, Severity::Problem, traits.dirCodes.pathTooLong,
                        ConcatText(traits.title, "安装程序的路径有 ", Number(installer.size()),
                                   " 个字符，超过了Windows允许的", Number(kLongestProgramPath),
                                   "个：安装程序无法运行，服务也无法从这里启动。请把Vemtra目录移到短一些的路径下（如 C:\\vemtra_pro）。"),
                        {{"installer", installer}, {"path_length", Number(installer.size())}});
  } else if (!IsFile(installer)) {
    AddFinding(findings, Subject::Bundle, Severity::Problem, traits.dirCodes.installerMissing,
                        ConcatText(traits.title, "目录里没有安装程序 ", installer, "，无法安装服务。"),
                        {{"installer", installer}});
  } else {
    AddFinding(findings, Subject::Bundle, Severity::Ok, traits.dirCodes.installer,
                        ConcatText(traits.title, "安装程序：", installer), {{"installer", installer}});
  }
}

void AddAdminFolderFinding(const Bundle& bundle, Findings& findings) {
  const Text folder = AdminFolderIn(bundle.root, bundle.generation);
  if (folder.empty() || bundle.root.empty()) return;
  const Text address = bundle.AdminAddress();
  if (IsDirectory(folder)) {
    AddFinding(findings, Subject::Bundle, Severity::Ok, "bundle-admin",
                        ConcatText("phpMyAdmin目录：", folder, "（网址 ", address, "）"),
                        {{"path", folder}, {"address", address}});
  } else {
    AddFinding(findings, Subject::Bundle, Severity::Warning, "bundle-admin-missing",
                        ConcatText("没有找到phpMyAdmin目录 ", folder, "，打开 ", address, " 可能看不到页面。"),
                        {{"expected", folder}, {"address", address}});
  }
}

}  // namespace

Finding RightsFinding(const FrontState& front) {
  const CallResult rights = ServiceController().CanCreateServices();
  if (rights) {
    return {Subject::Rights, Severity::Ok, "rights-admin", "有管理员权限：可以安装、启动、停止和卸载服务。", {}};
  }
  return {Subject::Rights, Severity::Problem, "rights-no-admin",
          ConcatText("没有管理员权限（错误 ", Number(rights.Error()),
                     "）：安装、启动、停止和卸载服务都会失败。", AdministratorAdvice(front)),
          {{"error", Number(rights.Error())}}};
}

// A root whose name the service manager would change: it expands %NAME%
// in a registered program path when it starts the service.
void AddRootExpansionFinding(const Bundle& bundle, Findings& findings) {
  const Text expanded = ExpandEnvironment(bundle.root);
  if (bundle.root.empty() || expanded == bundle.root) return;
  AddFinding(findings, Subject::Bundle, Severity::Problem, "bundle-root-percent",
                      ConcatText("Vemtra目录的名字里有 %…%：", bundle.root,
                                 "。服务管理器启动服务时会把它当作环境变量换掉（成了 ", Shortened(expanded, 80),
                                 "），服务将启动不了。请把目录改名，去掉名字里的 % 号。"),
                      {{"root", bundle.root}, {"expanded_program", expanded}});
}

void AddBundleFindings(const Bundle& bundle, const FrontState& front, Findings& findings) {
  findings.push_back(RootFinding(bundle, front));
  AddRootExpansionFinding(bundle, findings);
  const ServerTraits& apache = TraitsOf(Server::Apache);
  const ServerTraits& mySql = TraitsOf(Server::MySql);
  if (bundle.root.empty() || !IsDirectory(bundle.root)) {
    // Without a root the directories may still be left from an earlier one.
    if (!apache.DirectoryIn(bundle).empty()) AddServerDirFindings(bundle, apache, front, findings);
    if (!mySql.DirectoryIn(bundle).empty()) AddServerDirFindings(bundle, mySql, front, findings);
    return;
  }
  findings.push_back(LayoutFinding(bundle));
  AddServerDirFindings(bundle, apache, front, findings);
  AddServerDirFindings(bundle, mySql, front, findings);
  AddAdminFolderFinding(bundle, findings);
}
