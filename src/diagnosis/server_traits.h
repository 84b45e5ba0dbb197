// Everything the diagnosis treats differently for Apache and MySQL, in one
// place: the findings' subjects and codes, the port, the installer, where
// the bundle keeps the server and what its service is called.
#pragma once

#include <cstdint>

#include "bundle/bundle.h"
#include "bundle/service_setup.h"
#include "diagnosis/findings.h"

enum class Server { Apache, MySql };

// The finding codes of the bundle's checks of one server's directory.
struct ServerDirCodes {
  const char* missing;           // no directory found
  const char* elsewhere;         // a directory outside the root
  const char* found;             // the directory in the bundle
  const char* installerMissing;  // no installer program in it
  const char* installer;         // the installer program
  const char* pathTooLong;       // its path longer than Windows allows
};

struct ServerTraits {
  Server server;
  Subject subject;
  Subject portSubject;
  const char* title;  // "Apache" or "MySQL"
  uint16_t port;
  ServerInstaller installer;
  ServerDirCodes dirCodes;

  // The server's directory and service name in the bundle (empty when not
  // known).
  const Text& DirectoryIn(const Bundle& bundle) const;
  Text ServiceNameIn(const Bundle& bundle) const;
  // Where the bundle's layout keeps the server ("<版本>" standing for the
  // MySQL version from 8.0 on); empty without a root or a layout.
  Text ExpectedDirectoryIn(const Bundle& bundle) const;
  // "Apache服务（Apache2.4）"
  Text ServiceTitle(const Text& serviceName) const;
};

const ServerTraits& TraitsOf(Server server);
