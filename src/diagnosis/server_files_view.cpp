#include "diagnosis/server_files_view.h"

#include <algorithm>

#include "diagnosis/program_paths.h"
#include "servers/server_files.h"

ServerFilesView ReadServerFiles(const Bundle& bundle, const ServerTraits& traits, const Text& binaryPath,
                                const SystemInfo& system) {
  ServerFilesView view;
  view.registered = !binaryPath.empty();
  const Text& bundleDir = traits.DirectoryIn(bundle);
  if (view.registered) {
    view.program = ExpandEnvironment(ProgramOfCommandLine(binaryPath));
  } else if (!bundleDir.empty()) {
    view.program = InstallerPath(bundleDir, traits.installer);
  }
  view.directory = !bundleDir.empty() ? bundleDir : ParentFolder(ParentFolder(view.program));
  if (!view.directory.empty()) traits.readConfiguration(view, bundle, traits, binaryPath, system);
  if (view.ports.empty()) view.ports.push_back(traits.port);
  return view;
}

void ReadApacheConfiguration(ServerFilesView& view, const Bundle&, const ServerTraits&, const Text&,
                             const SystemInfo&) {
  view.apache = ReadApacheConfig(view.directory);
  for (const ApacheListen& listen : view.apache->listens) {
    if (std::find(view.ports.begin(), view.ports.end(), listen.port) == view.ports.end()) {
      view.ports.push_back(listen.port);
    }
  }
  view.errorLog = view.apache->ErrorLogFile();
}

void ReadMySqlConfiguration(ServerFilesView& view, const Bundle& bundle, const ServerTraits& traits,
                            const Text& binaryPath, const SystemInfo& system) {
  const Text serviceName = traits.ServiceNameIn(bundle);
  const Text commandLine = view.registered ? binaryPath : ConcatText("\"", view.program, "\" ", serviceName);
  view.mySqlOptionFiles = MySqlOptionFiles(commandLine, view.directory, system.windowsFolder);
  view.mySqlRequiredFiles = MySqlRequiredOptionFiles(commandLine);
  view.mySql = ReadMySqlOptions(view.mySqlOptionFiles, {serviceName});
  view.mySqlPlaces = PlacesOf(*view.mySql, view.directory, system.computerName);
  if (view.mySqlPlaces.port != 0) view.ports.push_back(view.mySqlPlaces.port);
  view.errorLog = view.mySqlPlaces.errorLog;
}
