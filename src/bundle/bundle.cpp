#include "bundle/bundle.h"

#include "bundle/layout.h"
#include "support/system.h"

namespace {

bool Is(const Text& generation, const char* marker) { return CompareText(generation, marker) == 0; }

Text ExistingOrEmpty(const Text& path) { return IsDirectory(path) ? path : Text(); }

}  // namespace

std::optional<FoundRoot> FindCandidateRoot() {
  for (size_t i = 0; i < kCandidateRoots.size(); ++i) {
    if (IsDirectory(kCandidateRoots[i].tested)) return FoundRoot{static_cast<int>(i), kCandidateRoots[i].stored};
  }
  return std::nullopt;
}

Text MarkedGeneration(const Text& root) {
  if (IsDirectory(ConcatText(root, kMarkerFrom8))) return kGenerationFrom8;
  if (IsDirectory(ConcatText(root, kMarkerBefore8))) return kGenerationBefore8;
  return Text();
}

Text LayoutSubdirOf(const Text& generation) {
  if (Is(generation, kGenerationFrom8)) return kSubdirFrom8;
  if (Is(generation, kGenerationBefore8)) return kSubdirBefore8;
  return Text();
}

Text ApachePathIn(const Text& root, const Text& generation, const Text& apacheVersion) {
  if (Is(generation, kGenerationBefore8)) return ConcatText(root, kSubdirBefore8, "Apache");
  if (Is(generation, kGenerationFrom8)) return ConcatText(root, kSubdirFrom8, "Apache", apacheVersion);
  return Text();
}

Text ApacheDirIn(const Text& root, const Text& generation, const Text& apacheVersion) {
  const Text path = ApachePathIn(root, generation, apacheVersion);
  return path.empty() ? Text() : ExistingOrEmpty(path);
}

Text DetectedMySqlDir(const Text& root, const Text& generation, const std::vector<Text>& versions) {
  if (Is(generation, kGenerationBefore8)) return ExistingOrEmpty(ConcatText(root, kSubdirBefore8, "mysql"));
  if (!Is(generation, kGenerationFrom8)) return Text();
  for (const Text& version : versions) {
    Text candidate = ConcatText(root, kSubdirFrom8, "mysql", version);
    if (IsDirectory(candidate)) return candidate;
  }
  return Text();
}

Text SwitchedMySqlDir(const Text& root, const Text& generation, const Text& mySqlVersion) {
  if (Is(generation, kGenerationBefore8)) return ExistingOrEmpty(ConcatText(root, kSubdirBefore8, "MySQL"));
  if (Is(generation, kGenerationFrom8)) return ExistingOrEmpty(ConcatText(root, kSubdirFrom8, "MySQL", mySqlVersion));
  return Text();
}

Text RebuiltMySqlDir(const Text& shownDir, const Text& mySqlVersion) {
  // The folder name is matched in any letter case, so the lower-case form
  // that detection writes is rebuilt as well.
  Text head = TextBetween(shownDir, "", "\\MySQL", true);
  return ConcatText(head, "\\MySQL", mySqlVersion);
}

Text AdminAddressFor(const Text& generation) {
  if (Is(generation, kGenerationFrom8)) return kAdminAddressFrom8;
  if (Is(generation, kGenerationBefore8)) return kAdminAddressBefore8;
  return Text();
}

Text AdminFolderIn(const Text& root, const Text& generation) {
  if (Is(generation, kGenerationFrom8)) return ConcatText(root, kWebRoot, kAdminFolderFrom8);
  if (Is(generation, kGenerationBefore8)) return ConcatText(root, kWebRoot, kAdminFolderBefore8);
  return Text();
}

Bundle DescribeBundle(const BundleChoice& choice) {
  Bundle bundle;
  bundle.mySqlServiceName = kMySqlServiceName;
  if (choice.root) {
    bundle.root = *choice.root;
    bundle.origin = RootOrigin::CommandLine;
  } else if (std::optional<FoundRoot> found = FindCandidateRoot()) {
    bundle.root = found->root;
    bundle.origin = RootOrigin::Candidate;
    bundle.candidate = found->candidate;
  }
  if (bundle.origin == RootOrigin::None) return bundle;
  bundle.generation = choice.generation ? *choice.generation : MarkedGeneration(bundle.root);
  if (bundle.generation.empty()) return bundle;
  bundle.apacheServiceName = kApacheServiceName;
  bundle.apacheDir = ApacheDirIn(bundle.root, bundle.generation, kApacheVersions[0]);
  const std::vector<Text> versions =
      choice.mySqlVersion ? std::vector<Text>{*choice.mySqlVersion}
                          : std::vector<Text>(kMySqlVersions.begin(), kMySqlVersions.end());
  bundle.mySqlDir = DetectedMySqlDir(bundle.root, bundle.generation, versions);
  bundle.adminAddress = AdminAddressFor(bundle.generation);
  return bundle;
}
