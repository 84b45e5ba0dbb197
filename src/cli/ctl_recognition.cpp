#include "cli/ctl_recognition.h"

#include "support/system.h"

namespace {

// "Extensions" or "DIRAvizaver".
Text MarkerName(Generation generation) {
  const Text subdir = LayoutSubdirOf(generation);
  return subdir.size() > 2 ? subdir.substr(1, subdir.size() - 2) : subdir;
}

Text UnrecognisedRoot(const Bundle& bundle) {
  if (bundle.origin == RootOrigin::None) return "没有找到Vemtra目录，请用 --root 指定Vemtra的安装目录";
  if (bundle.root.empty()) return "--root 给的目录是空的，请用 --root 指定Vemtra的安装目录";
  if (!IsDirectory(bundle.root)) return bundle.root + " 不是目录，请用 --root 指定Vemtra的安装目录";
  return Text();
}

Text UnrecognisedLayout(const Bundle& bundle, const BundleChoice& choice) {
  const Generation marked = MarkedGeneration(bundle.root);
  if (!choice.generation) {
    if (marked != Generation::Unknown) return Text();
    return bundle.root + " 下既没有 " + MarkerName(Generation::From8) + " 也没有 " + MarkerName(Generation::Before8) +
           " 目录，认不出布局，请用 --root 指定Vemtra的安装目录";
  }
  if (IsDirectory(MarkerFolderOf(bundle.root, *choice.generation))) return Text();
  Text complaint = bundle.root + " 下没有 " + MarkerName(*choice.generation) + " 目录，不是" +
                   GenerationName(*choice.generation) + "的布局";
  if (marked != Generation::Unknown) complaint += Text("（它是") + GenerationName(marked) + "的布局）";
  return complaint + "，请用 --generation 指定它的布局，或用 --root 指定另一个Vemtra目录";
}

// The versions whose MySQL folder exists in a bundle from 8.0 on.
Text ExistingMySqlVersions(const Text& root) {
  const MySqlLookup lookup;
  Text versions;
  for (const Text& version : lookup.versions) {
    if (!IsDirectory(ConcatText(root, LayoutSubdirOf(Generation::From8), lookup.folder, version))) continue;
    versions += (versions.empty() ? "" : "、") + version;
  }
  return versions;
}

Text UnrecognisedMySqlVersion(const Bundle& bundle, const BundleChoice& choice) {
  if (!choice.mySqlVersion) return Text();
  if (bundle.generation == Generation::Before8) {
    return "8.0前的布局只有一个MySQL目录，不分版本，请去掉 --mysql " + *choice.mySqlVersion;
  }
  if (!bundle.mySqlDir.empty()) return Text();
  const Text folder = ConcatText(bundle.root, LayoutSubdirOf(bundle.generation), MySqlLookup().folder, *choice.mySqlVersion);
  const Text existing = ExistingMySqlVersions(bundle.root);
  return "没有MySQL " + *choice.mySqlVersion + " 的目录 " + folder +
         (existing.empty() ? Text("，这里没有任何版本的MySQL目录，请用 --root 指定完整的Vemtra目录")
                           : "，请用 --mysql 指定一个有的版本：" + existing);
}

Text MissingServerDirectory(const Bundle& bundle) {
  if (bundle.apacheDir.empty()) {
    return "没有找到Apache目录 " + ApachePathIn(bundle.root, bundle.generation, kApacheVersions[0]) +
           "，autostart 要运行它的安装程序，请用 --root 指定完整的Vemtra目录";
  }
  if (bundle.mySqlDir.empty()) {
    const Text where = ConcatText(bundle.root, LayoutSubdirOf(bundle.generation), MySqlLookup().folder);
    return "没有找到MySQL目录 " + where + (bundle.generation == Generation::From8 ? "<版本>" : "") +
           "，autostart 要运行它的安装程序，请用 --root 指定完整的Vemtra目录";
  }
  return Text();
}

}  // namespace

Text UnrecognisedBundle(const Bundle& bundle, const BundleChoice& choice, bool needsServerDirectories) {
  if (Text complaint = UnrecognisedRoot(bundle); !complaint.empty()) return complaint;
  if (Text complaint = UnrecognisedLayout(bundle, choice); !complaint.empty()) return complaint;
  if (Text complaint = UnrecognisedMySqlVersion(bundle, choice); !complaint.empty()) return complaint;
  return needsServerDirectories ? MissingServerDirectory(bundle) : Text();
}
