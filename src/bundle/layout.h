// The two layouts of the Vemtra bundle and the names the flows share.
#pragma once

#include <array>

// The layout generation of a bundle root: before 8.0 the servers live under
// "\DIRAvizaver\", from 8.0 on under "\Extensions\" with a version in each
// folder name.
enum class Generation { Unknown, Before8, From8 };

// Everything that tells one generation's layout from another's. A new
// generation is one more row of kGenerationLayouts; the functions of
// bundle.h read the rows.
struct GenerationLayout {
  Generation generation;
  // The generation's name as the window's list and every message show it.
  const char* name;
  // The folder directly under the root that marks the layout and holds
  // both servers' folders.
  const char* folder;
  // Whether the server's folder name ends in its version ("Apache2.4.39",
  // "mysql5.7.26") or is the bare name ("Apache", "mysql").
  bool apacheFolderVersioned;
  bool mySqlFolderVersioned;
  // The phpMyAdmin page, served by the bundle's Apache from the folder of
  // the same name under the bundle's web root (kWebRoot).
  const char* adminAddress;
  const char* adminFolder;
};

// The generations in the order their markers are looked for: a root that
// holds both markers has the layout from 8.0 on.
inline constexpr std::array<GenerationLayout, 2> kGenerationLayouts = {{
    {.generation = Generation::From8,
     .name = "8.0后",
     .folder = "Extensions",
     .apacheFolderVersioned = true,
     .mySqlFolderVersioned = true,
     .adminAddress = "http://localhost/phpMyAdmin4.8.5/",
     .adminFolder = "phpMyAdmin4.8.5"},
    {.generation = Generation::Before8,
     .name = "8.0前",
     .folder = "DIRAvizaver",
     .apacheFolderVersioned = false,
     .mySqlFolderVersioned = false,
     .adminAddress = "http://localhost/phpMyAdmin/",
     .adminFolder = "phpMyAdmin"},
}};

// The generation's name (GenerationLayout::name); empty for an unknown one.
const char* GenerationName(Generation generation);

// Apache's folder name in every layout, before any version; the bundle's
// web root under its root.
inline constexpr const char* kApacheFolder = "Apache";
inline constexpr const char* kWebRoot = "\\WWW\\";

// Service key names.
inline constexpr const char* kApacheServiceName = "Apache2.4";
inline constexpr const char* kMySqlServiceName = "MySQL";

// The server versions the bundle ships, in the order of the version lists.
// The Apache folder of a layout with versioned folders carries the first
// Apache version; detection looks for a versioned MySQL folder in every
// version, in this order.
inline constexpr std::array<const char*, 1> kApacheVersions = {"2.4.39"};
inline constexpr std::array<const char*, 5> kMySqlVersions = {"5.0.96", "5.1.60", "5.5.29", "5.7.26", "8.0.12"};
// The MySQL version selected in the list when the window opens.
inline constexpr int kDefaultMySqlVersionIndex = 3;

// Where the bundle is looked for, in this order. The stored text, which
// the window shows and every path begins with, differs from the tested one
// in letter case only for some.
struct CandidateRoot {
  const char* tested;
  const char* stored;
};
inline constexpr std::array<CandidateRoot, 6> kCandidateRoots = {{
    {"C:\\vemtra_pro", "C:\\vemtra_pro"},
    {"D:\\vemtra_pro", "D:\\vemtra_pro"},
    {"C:\\vemTra", "C:\\vemtra"},
    {"D:\\vemTra", "D:\\vemtra"},
    {"E:\\vemTra", "E:\\vemtra"},
    {"E:\\vemTra_pro", "E:\\vemtra_pro"},
}};
