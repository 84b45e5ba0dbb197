#include "diagnosis/diagnosis_stamp.h"

#include <string>

#include "diagnosis/server_files_view.h"
#include "svcctl/service_controller.h"
#include "support/files.h"
#include "support/machine.h"
#include "support/system.h"

namespace {

// A stamp's parts, each ended by a line end.
class Stamp {
 public:
  Stamp& Add(const Text& part) {
    text_ = ConcatText(text_, part, "\n");
    return *this;
  }
  Stamp& Add(uint64_t number) { return Add(std::to_string(number)); }
  // The file's or folder's size and write time, or that there is none.
  Stamp& AddFile(const Text& path) {
    const std::optional<FileStamp> file = StampOf(path);
    return Add(file ? ConcatText(path, " ", std::to_string(file->size), " ", std::to_string(file->writeTime))
                    : ConcatText(path, " -"));
  }
  Stamp& AddFolder(const Text& path) { return AddFile(path); }
  const ::Text& Result() const { return text_; }

 private:
  ::Text text_;
};

}  // namespace

Text ServerStamp(const Bundle& bundle, Server server) {
  const ServerTraits& traits = TraitsOf(server);
  const Text name = traits.ServiceNameIn(bundle);
  const ServiceInspection facts = name.empty() ? ServiceInspection() : ServiceController().Inspect(name);
  Stamp stamp;
  stamp.Add(name).Add(facts.manager.Error()).Add(facts.exists).Add(facts.readable).Add(facts.status.currentState);
  stamp.Add(facts.status.win32ExitCode).Add(facts.status.serviceSpecificExitCode);
  stamp.Add(facts.config.binaryPath).Add(facts.config.startType).Add(facts.markedForDelete.value_or(false));
  const SystemInfo system = ReadSystemInfo();
  const ServerFilesView view = ReadServerFiles(bundle, traits, facts.readable ? facts.config.binaryPath : Text(), system);
  stamp.AddFolder(view.directory).AddFile(view.program).AddFile(view.errorLog);
  // Where the program's DLLs are looked for: a DLL put there (a runtime
  // installed) changes the folder's time.
  for (const Text& folder : {ParentFolder(view.program), system.systemFolder, system.system32BitFolder, system.windowsFolder}) {
    stamp.AddFolder(folder);
  }
  stamp.Add(EnvironmentVariable("PATH").value_or(Text()));
  if (view.apache) {
    for (const Text& file : view.apache->filesRead) stamp.AddFile(file);
    for (const ApacheModule& module : view.apache->modules) stamp.AddFile(module.file.path);
  }
  if (view.mySql) {
    for (const Text& file : view.mySqlOptionFiles) stamp.AddFile(file);
    for (const Text& file : view.mySql->filesRead) stamp.AddFile(file);
    stamp.AddFolder(view.mySqlPlaces.datadir);
  }
  const ListenerTable listeners = ListeningTcpSockets();
  stamp.Add(listeners.ok);
  for (uint16_t port : view.ports) {
    for (const TcpListener& listener : listeners.listeners) {
      if (listener.port == port) stamp.Add(ConcatText(std::to_string(port), ":", std::to_string(listener.processId)));
    }
  }
  return stamp.Result();
}

Text BundleStamp(const Bundle& bundle) {
  const CallResult rights = ServiceController().CanCreateServices();
  Stamp stamp;
  stamp.Add(static_cast<bool>(rights)).Add(rights.Error()).Add(ExpandEnvironment(bundle.root));
  stamp.AddFolder(bundle.root).AddFolder(MarkerFolderOf(bundle.root, bundle.generation));
  for (Server server : kServers) {
    const ServerTraits& traits = TraitsOf(server);
    const Text& directory = traits.DirectoryIn(bundle);
    stamp.AddFolder(directory).AddFile(InstallerPath(directory, traits.installer));
  }
  return stamp.AddFolder(AdminFolderIn(bundle.root, bundle.generation)).Result();
}
