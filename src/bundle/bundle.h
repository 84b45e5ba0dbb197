// The bundle as values: where it is, which layout it has, where its servers
// are. The window's handlers and the console program make their decisions
// about the bundle through these functions only; the window keeps its
// findings in the program-wide state, the console program in a Bundle.
#pragma once

#include <optional>
#include <vector>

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
  Text generation;     // kGenerationFrom8, kGenerationBefore8 or empty
  Text apacheDir;      // empty when not found
  Text mySqlDir;       // empty when not found
  Text apacheServiceName;
  Text mySqlServiceName;
  Text adminAddress;  // the phpMyAdmin page of the generation; empty without one
};

struct FoundRoot {
  int candidate;
  Text root;  // the stored spelling
};

// The first candidate root that is a directory.
std::optional<FoundRoot> FindCandidateRoot();

// The generation whose marker folder lies directly under the root; the
// layout from 8.0 on wins when both are there; empty when neither is.
Text MarkedGeneration(const Text& root);

// The layout subfolder of a generation ("\Extensions\", "\DIRAvizaver\"),
// empty for an unknown one.
Text LayoutSubdirOf(const Text& generation);

// Where the generation keeps Apache: root\DIRAvizaver\Apache, or
// root\Extensions\Apache followed by the version; empty for an unknown
// generation. Not checked for existence.
Text ApachePathIn(const Text& root, const Text& generation, const Text& apacheVersion);

// The Apache directory of the generation (ApachePathIn); empty when that is
// not a directory or the generation is unknown.
Text ApacheDirIn(const Text& root, const Text& generation, const Text& apacheVersion);

// The MySQL directory as detection finds it: root\DIRAvizaver\mysql, or
// the first of root\Extensions\mysql<version> that exists, tried in the
// order given. Empty when none is a directory or the generation is unknown.
Text DetectedMySqlDir(const Text& root, const Text& generation, const std::vector<Text>& versions);

// The MySQL directory that a switch of generation gives: the folder
// "MySQL" (capitals) with the version appended in the layout from 8.0 on.
// Empty when that is not a directory or the generation is unknown.
Text SwitchedMySqlDir(const Text& root, const Text& generation, const Text& mySqlVersion);

// The MySQL directory for another version: what stands before the first
// "\MySQL" (any letter case) of the directory shown, then "\MySQL" and the
// version. Not checked for existence.
Text RebuiltMySqlDir(const Text& shownDir, const Text& mySqlVersion);

// The phpMyAdmin address of the generation; empty for an unknown one.
Text AdminAddressFor(const Text& generation);

// The phpMyAdmin folder that the address of the generation serves, under
// the bundle's web root; empty for an unknown generation.
Text AdminFolderIn(const Text& root, const Text& generation);

// What the console program may say instead of detecting.
struct BundleChoice {
  std::optional<Text> root;
  std::optional<Text> generation;    // kGenerationFrom8 or kGenerationBefore8
  std::optional<Text> mySqlVersion;  // only this MySQL version is looked for
};

// The bundle: the given root or the first candidate, the given generation
// or the one its markers show, and the directories, names and address that
// follow from them.
Bundle DescribeBundle(const BundleChoice& choice = BundleChoice());
