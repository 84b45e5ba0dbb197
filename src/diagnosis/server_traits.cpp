#include "diagnosis/server_traits.h"

const ServerTraits& TraitsOf(Server server) {
  static const ServerTraits kApache{
      Server::Apache, Subject::Apache, Subject::ApachePorts, "Apache", 80, kApacheInstaller,
      {"bundle-apache-missing", "bundle-apache-elsewhere", "bundle-apache", "bundle-apache-installer-missing",
       "bundle-apache-installer", "bundle-apache-path-too-long"}};
  static const ServerTraits kMySql{
      Server::MySql, Subject::MySql, Subject::MySqlPort, "MySQL", 3306, kMySqlInstaller,
      {"bundle-mysql-missing", "bundle-mysql-elsewhere", "bundle-mysql", "bundle-mysql-installer-missing",
       "bundle-mysql-installer", "bundle-mysql-path-too-long"}};
  return server == Server::Apache ? kApache : kMySql;
}

const Text& ServerTraits::DirectoryIn(const Bundle& bundle) const {
  return server == Server::Apache ? bundle.apacheDir : bundle.mySqlDir;
}

Text ServerTraits::ServiceNameIn(const Bundle& bundle) const {
  return server == Server::Apache ? bundle.apacheServiceName : Text(bundle.MySqlServiceName());
}

Text ServerTraits::ExpectedDirectoryIn(const Bundle& bundle) const {
  const Text subdir = LayoutSubdirOf(bundle.generation);
  if (bundle.root.empty() || subdir.empty()) return Text();
  if (server == Server::Apache) return ApachePathIn(bundle.root, bundle.generation, kApacheVersions[0]);
  return ConcatText(bundle.root, subdir, "mysql", bundle.generation == Generation::From8 ? "<版本>" : "");
}

Text ServerTraits::ServiceTitle(const Text& serviceName) const {
  return ConcatText(title, "服务（", serviceName, "）");
}
