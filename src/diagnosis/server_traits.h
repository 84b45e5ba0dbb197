// Everything that differs between Apache and MySQL, in one table: the
// title, where the bundle keeps the server and what its service is called,
// the port, the installer, the findings' subjects and the codes of the
// bundle's checks of its directory, how its error log is written, the
// sources under which it writes to the event log, and how its own files
// are read and judged. Code that needs one of these asks the table; it
// never asks which server it has.
#pragma once

#include <array>
#include <cstdint>

#include "bundle/bundle.h"
#include "bundle/service_setup.h"
#include "diagnosis/findings.h"
#include "servers/log_dialect.h"
#include "support/machine.h"

enum class Server { Apache, MySql };

// Both servers, in the order the bundle sets them up and reports them.
inline constexpr std::array<Server, 2> kServers = {Server::Apache, Server::MySql};

// The finding codes of the bundle's checks of one server's directory.
struct ServerDirCodes {
  FindingCode missing;           // no directory found
  FindingCode elsewhere;         // a directory outside the root
  FindingCode found;             // the directory in the bundle
  FindingCode installerMissing;  // no installer program in it
  FindingCode installer;         // the installer program
  FindingCode pathTooLong;       // its path longer than Windows allows
};

struct ServerFilesView;
struct FrontState;

struct ServerTraits {
  Server server;
  const char* key;    // "apache" or "mysql": how the console program names it
  const char* title;  // "Apache" or "MySQL"
  Subject subject;
  Subject portSubject;
  uint16_t port;  // when its configuration names none
  ServerInstaller installer;
  ServerDirCodes dirCodes;
  const LogDialect* log;
  // The sources under which the server writes to the Application log,
  // besides its service's name (upper case).
  std::array<const char*, 2> eventSources;
  // The server checks its configuration itself (httpd -t) when its
  // program can start.
  bool checksOwnConfiguration;

  // The server's directory in the bundle (empty when not known).
  Text Bundle::* directory;
  // Its service name in the bundle (empty while a layout gives none).
  Text (*serviceNameIn)(const Bundle& bundle);
  // Where the bundle's layout keeps the server ("<版本>" standing for a
  // version that varies); empty without a root or a layout.
  Text (*expectedDirectoryIn)(const Bundle& bundle);
  // Reads the server's configuration into the view: what it listens on,
  // its error log, what a start depends on (server_files_view.cpp).
  void (*readConfiguration)(ServerFilesView& view, const Bundle& bundle, const ServerTraits& traits,
                            const Text& binaryPath, const SystemInfo& system);

  const Text& DirectoryIn(const Bundle& bundle) const { return bundle.*directory; }
  Text ServiceNameIn(const Bundle& bundle) const { return serviceNameIn(bundle); }
  Text ExpectedDirectoryIn(const Bundle& bundle) const { return expectedDirectoryIn(bundle); }
  // "Apache服务（Apache2.4）"
  Text ServiceTitle(const Text& serviceName) const;
};

const ServerTraits& TraitsOf(Server server);
