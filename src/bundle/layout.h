// The two layouts of the Vemtra bundle and the names the flows share.
#pragma once

#include <array>

// The layout generation of a bundle root: before 8.0 the servers live under
// "\DIRAvizaver\", from 8.0 on under "\Extensions\" with a version in each
// folder name.
enum class Generation { Unknown, Before8, From8 };

// The generation's name as the window's list and every message show it:
// "8.0前" or "8.0后"; empty for an unknown one.
const char* GenerationName(Generation generation);

// Marker folders directly under the root, and the layout subfolders joined
// into every derived path (separator on both sides).
inline constexpr const char* kMarkerBefore8 = "\\DIRAvizaver";
inline constexpr const char* kMarkerFrom8 = "\\Extensions";
inline constexpr const char* kSubdirBefore8 = "\\DIRAvizaver\\";
inline constexpr const char* kSubdirFrom8 = "\\Extensions\\";

// Service key names.
inline constexpr const char* kApacheServiceName = "Apache2.4";
inline constexpr const char* kMySqlServiceName = "MySQL";

// The server versions the bundle ships, in the order of the version lists.
// The Apache folder of the layout from 8.0 on carries the first Apache
// version; detection looks for the MySQL folder in every version, in this
// order.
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

// The phpMyAdmin page of each generation, served by the bundle's Apache
// from the folder of the same name under the bundle's web root.
inline constexpr const char* kAdminAddressFrom8 = "http://localhost/phpMyAdmin4.8.5/";
inline constexpr const char* kAdminAddressBefore8 = "http://localhost/phpMyAdmin/";
inline constexpr const char* kWebRoot = "\\WWW\\";
inline constexpr const char* kAdminFolderFrom8 = "phpMyAdmin4.8.5";
inline constexpr const char* kAdminFolderBefore8 = "phpMyAdmin";
