// The bundle as values: where it is, which layout it has, where its servers
// are. The window's handlers and the console program make their decisions
// about the bundle through these functions only.
#pragma once

#include <optional>
#include <vector>

#include "bundle/layout.h"
#include "support/text.h"

// How the bundle root was found.
enum class RootOrigin {
  None,         // no root: nothing was found or given
  Candidate,    // the first existing candidate root
  Chosen,       // chosen in the folder chooser
  CommandLine,  // given on the console program's command line
};

struct Bundle {
  Text root;
  RootOrigin origin = RootOrigin::None;
  int candidate = -1;  // index into kCandidateRoots when found that way
  Generation generation = Generation::Unknown;
  Text apacheDir;          // empty when not found
  Text mySqlDir;           // empty when not found
  Text apacheServiceName;  // kApacheServiceName once a layout was recognised

  // MySQL's service name does not depend on the layout.
  const char* MySqlServiceName() const { return kMySqlServiceName; }
  // The phpMyAdmin page of the generation; empty without one.
  Text AdminAddress() const;
};

struct FoundRoot {
  int candidate;
  Text root;  // the stored spelling
};

// The first candidate root that is a directory.
std::optional<FoundRoot> FindCandidateRoot();

// The generation whose marker folder lies directly under the root, looked
// for in the order of kGenerationLayouts (the layout from 8.0 on wins when
// both are there); Unknown when none is.
Generation MarkedGeneration(const Text& root);

// The marker folder of the generation under the root (root\Extensions or
// root\DIRAvizaver); empty for an unknown generation.
Text MarkerFolderOf(const Text& root, Generation generation);

// The layout subfolder of a generation ("\Extensions\", "\DIRAvizaver\"),
// empty for an unknown one.
Text LayoutSubdirOf(Generation generation);

// Where the generation keeps Apache: the layout subfolder's "Apache",
// followed by the version where the generation's Apache folder carries one
// (root\DIRAvizaver\Apache, root\Extensions\Apache2.4.39); empty for an
// unknown generation. Not checked for existence.
Text ApachePathIn(const Text& root, Generation generation, const Text& apacheVersion);

// How the MySQL folder is looked for: the folder name as spelt, and where
// the generation's MySQL folder carries a version (from 8.0 on), the
// versions appended to it, tried in this order.
struct MySqlLookup {
  const char* folder = "mysql";
  std::vector<Text> versions = {kMySqlVersions.begin(), kMySqlVersions.end()};
};

// The versions of the servers that a bundle is composed with.
struct ServerVersions {
  Text apache = kApacheVersions[0];
  MySqlLookup mySql;
};

// The bundle at `root` in `generation`: the Apache directory
// (ApachePathIn) and the first MySQL directory of the lookup that exist,
// empty where none does; the Apache service name once the generation is
// known. Nothing else is set.
Bundle ComposeBundle(const Text& root, Generation generation, const ServerVersions& versions = ServerVersions());

// The MySQL directory for another version: what stands before the first
// "\MySQL" (any letter case) of the directory shown, then "\MySQL" and the
// version. Not checked for existence.
Text RebuiltMySqlDir(const Text& shownDir, const Text& mySqlVersion);

// The phpMyAdmin address of the generation; empty for an unknown one.
Text AdminAddressFor(Generation generation);

// The phpMyAdmin folder that the address of the generation serves, under
// the bundle's web root; empty for an unknown generation.
Text AdminFolderIn(const Text& root, Generation generation);

// What the console program may say instead of detecting.
struct BundleChoice {
  std::optional<Text> root;
  std::optional<Generation> generation;
  std::optional<Text> mySqlVersion;  // only this MySQL version is looked for
};

// The bundle: the given root or the first candidate, the given generation
// or the one its markers show, and what ComposeBundle gives for them.
Bundle DescribeBundle(const BundleChoice& choice = BundleChoice());
