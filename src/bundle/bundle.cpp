#include "bundle/bundle.h"

#include "support/system.h"

namespace {

Text ExistingOrEmpty(const Text& path) { return IsDirectory(path) ? path : Text(); }

// The generation's row of kGenerationLayouts; none for an unknown one.
const GenerationLayout* LayoutOf(Generation generation) {
  for (const GenerationLayout& layout : kGenerationLayouts) {
    if (layout.generation == generation) return &layout;
  }
  return nullptr;
}

}  // namespace

const char* GenerationName(Generation generation) {
  const GenerationLayout* layout = LayoutOf(generation);
  return layout ? layout->name : "";
}

Text Bundle::AdminAddress() const { return AdminAddressFor(generation); }

std::optional<FoundRoot> FindCandidateRoot() {
  for (size_t i = 0; i < kCandidateRoots.size(); ++i) {
    if (IsDirectory(kCandidateRoots[i].tested)) return FoundRoot{static_cast<int>(i), kCandidateRoots[i].stored};
  }
  return std::nullopt;
}

Generation MarkedGeneration(const Text& root) {
  for (const GenerationLayout& layout : kGenerationLayouts) {
    if (IsDirectory(MarkerFolderOf(root, layout.generation))) return layout.generation;
  }
  return Generation::Unknown;
}

Text MarkerFolderOf(const Text& root, Generation generation) {
  const GenerationLayout* layout = LayoutOf(generation);
  return layout ? ConcatText(root, "\\", layout->folder) : Text();
}

Text LayoutSubdirOf(Generation generation) {
  const GenerationLayout* layout = LayoutOf(generation);
  return layout ? ConcatText("\\", layout->folder, "\\") : Text();
}

Text ApachePathIn(const Text& root, Generation generation, const Text& apacheVersion) {
  const GenerationLayout* layout = LayoutOf(generation);
  if (!layout) return Text();
  return ConcatText(root, LayoutSubdirOf(generation), kApacheFolder,
                    layout->apacheFolderVersioned ? apacheVersion : Text());
}

Bundle ComposeBundle(const Text& root, Generation generation, const ServerVersions& versions) {
  Bundle bundle;
  bundle.root = root;
  bundle.generation = generation;
  const GenerationLayout* layout = LayoutOf(generation);
  if (!layout) return bundle;
  bundle.apacheServiceName = kApacheServiceName;
  bundle.apacheDir = ExistingOrEmpty(ApachePathIn(root, generation, versions.apache));
  const Text mySqlFolder = ConcatText(root, LayoutSubdirOf(generation), versions.mySql.folder);
  if (!layout->mySqlFolderVersioned) {
    bundle.mySqlDir = ExistingOrEmpty(mySqlFolder);
    return bundle;
  }
  for (const Text& version : versions.mySql.versions) {
    const Text candidate = ConcatText(mySqlFolder, version);
    if (IsDirectory(candidate)) {
      bundle.mySqlDir = candidate;
      break;
    }
  }
  return bundle;
}

Text RebuiltMySqlDir(const Text& shownDir, const Text& mySqlVersion) {
  // The folder name is matched in any letter case, so the lower-case form
  // that detection writes is rebuilt as well.
  Text head = TextBetween(shownDir, "", "\\MySQL", true);
  return ConcatText(head, "\\MySQL", mySqlVersion);
}

Text AdminAddressFor(Generation generation) {
  const GenerationLayout* layout = LayoutOf(generation);
  return layout ? Text(layout->adminAddress) : Text();
}

Text AdminFolderIn(const Text& root, Generation generation) {
  const GenerationLayout* layout = LayoutOf(generation);
  return layout ? ConcatText(root, kWebRoot, layout->adminFolder) : Text();
}

Bundle DescribeBundle(const BundleChoice& choice) {
  Text root;
  RootOrigin origin = RootOrigin::None;
  int candidate = -1;
  if (choice.root) {
    root = *choice.root;
    origin = RootOrigin::CommandLine;
  } else if (std::optional<FoundRoot> found = FindCandidateRoot()) {
    root = found->root;
    origin = RootOrigin::Candidate;
    candidate = found->candidate;
  }
  Bundle bundle;
  if (origin != RootOrigin::None) {
    ServerVersions versions;
    if (choice.mySqlVersion) versions.mySql.versions = {*choice.mySqlVersion};
    bundle = ComposeBundle(root, choice.generation ? *choice.generation : MarkedGeneration(root), versions);
  }
  bundle.origin = origin;
  bundle.candidate = candidate;
  return bundle;
}
