#include "bundle/bundle.h"

#include "support/system.h"

namespace {

Text ExistingOrEmpty(const Text& path) { return IsDirectory(path) ? path : Text(); }

}  // namespace

const char* GenerationName(Generation generation) {
  switch (generation) {
    case Generation::Before8: return "8.0前";
    case Generation::From8: return "8.0后";
    case Generation::Unknown: break;
  }
  return "";
}

Text Bundle::AdminAddress() const { return AdminAddressFor(generation); }

std::optional<FoundRoot> FindCandidateRoot() {
  for (size_t i = 0; i < kCandidateRoots.size(); ++i) {
    if (IsDirectory(kCandidateRoots[i].tested)) return FoundRoot{static_cast<int>(i), kCandidateRoots[i].stored};
  }
  return std::nullopt;
}

Generation MarkedGeneration(const Text& root) {
  if (IsDirectory(ConcatText(root, kMarkerFrom8))) return Generation::From8;
  if (IsDirectory(ConcatText(root, kMarkerBefore8))) return Generation::Before8;
  return Generation::Unknown;
}

Text MarkerFolderOf(const Text& root, Generation generation) {
  switch (generation) {
    case Generation::From8: return ConcatText(root, kMarkerFrom8);
    case Generation::Before8: return ConcatText(root, kMarkerBefore8);
    case Generation::Unknown: break;
  }
  return Text();
}

Text LayoutSubdirOf(Generation generation) {
  switch (generation) {
    case Generation::From8: return kSubdirFrom8;
    case Generation::Before8: return kSubdirBefore8;
    case Generation::Unknown: break;
  }
  return Text();
}

Text ApachePathIn(const Text& root, Generation generation, const Text& apacheVersion) {
  switch (generation) {
    case Generation::Before8: return ConcatText(root, kSubdirBefore8, "Apache");
    case Generation::From8: return ConcatText(root, kSubdirFrom8, "Apache", apacheVersion);
    case Generation::Unknown: break;
  }
  return Text();
}

Bundle ComposeBundle(const Text& root, Generation generation, const ServerVersions& versions) {
  Bundle bundle;
  bundle.root = root;
  bundle.generation = generation;
  if (generation == Generation::Unknown) return bundle;
  bundle.apacheServiceName = kApacheServiceName;
  bundle.apacheDir = ExistingOrEmpty(ApachePathIn(root, generation, versions.apache));
  const Text mySqlFolder = ConcatText(root, LayoutSubdirOf(generation), versions.mySql.folder);
  if (generation == Generation::Before8) {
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
  switch (generation) {
    case Generation::From8: return kAdminAddressFrom8;
    case Generation::Before8: return kAdminAddressBefore8;
    case Generation::Unknown: break;
  }
  return Text();
}

Text AdminFolderIn(const Text& root, Generation generation) {
  switch (generation) {
    case Generation::From8: return ConcatText(root, kWebRoot, kAdminFolderFrom8);
    case Generation::Before8: return ConcatText(root, kWebRoot, kAdminFolderBefore8);
    case Generation::Unknown: break;
  }
  return Text();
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
