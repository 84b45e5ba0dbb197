#include "diagnosis/server_traits.h"

#include "diagnosis/server_files_view.h"

namespace {

Text ApacheServiceNameIn(const Bundle& bundle) { return bundle.apacheServiceName; }
Text MySqlServiceNameIn(const Bundle& bundle) { return bundle.MySqlServiceName(); }

Text ExpectedApacheDirectoryIn(const Bundle& bundle) {
  if (bundle.root.empty() || LayoutSubdirOf(bundle.generation).empty()) return Text();
  return ApachePathIn(bundle.root, bundle.generation, kApacheVersions[0]);
}

Text ExpectedMySqlDirectoryIn(const Bundle& bundle) {
  const Text subdir = LayoutSubdirOf(bundle.generation);
  if (bundle.root.empty() || subdir.empty()) return Text();
  return ConcatText(bundle.root, subdir, "mysql", bundle.generation == Generation::From8 ? "<版本>" : "");
}

constexpr ServerTraits kTraits[] = {
    {Server::Apache, "apache", "Apache", Subject::Apache, Subject::ApachePorts, 80, kApacheInstaller,
     {FindingCode::BundleApacheMissing, FindingCode::BundleApacheElsewhere, FindingCode::BundleApache,
      FindingCode::BundleApacheInstallerMissing, FindingCode::BundleApacheInstaller,
      FindingCode::BundleApachePathTooLong},
     &kApacheLogDialect, {"APACHE SERVICE", "APACHE2.4"}, true, &Bundle::apacheDir, ApacheServiceNameIn,
     ExpectedApacheDirectoryIn, ReadApacheConfiguration},
    {Server::MySql, "mysql", "MySQL", Subject::MySql, Subject::MySqlPort, 3306, kMySqlInstaller,
     {FindingCode::BundleMySqlMissing, FindingCode::BundleMySqlElsewhere, FindingCode::BundleMySql,
      FindingCode::BundleMySqlInstallerMissing, FindingCode::BundleMySqlInstaller,
      FindingCode::BundleMySqlPathTooLong},
     &kMySqlLogDialect, {"MYSQL", nullptr}, false, &Bundle::mySqlDir, MySqlServiceNameIn, ExpectedMySqlDirectoryIn,
     ReadMySqlConfiguration},
};

}  // namespace

const ServerTraits& TraitsOf(Server server) { return kTraits[static_cast<size_t>(server)]; }

Text ServerTraits::ServiceTitle(const Text& serviceName) const {
  return ConcatText(title, "服务（", serviceName, "）");
}
