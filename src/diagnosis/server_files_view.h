// What the diagnosis reads of one server's own files, once: its
// configuration, the ports and the error log that follow from it, and the
// program the service runs (after the manager's own expansion of %...%).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bundle/bundle.h"
#include "diagnosis/server_traits.h"
#include "servers/apache_config.h"
#include "servers/mysql_options.h"
#include "support/machine.h"

struct ServerFilesView {
  Text directory;  // the server's folder: the bundle's, else the registered program's
  Text program;    // the program a start runs: the registered one expanded, else the bundle's installer
  bool registered = false;
  std::optional<ApacheConfig> apache;  // read when the folder is known
  std::vector<Text> mySqlOptionFiles;
  std::vector<Text> mySqlRequiredFiles;
  std::optional<MySqlOptions> mySql;
  MySqlPlaces mySqlPlaces;
  std::vector<uint16_t> ports;  // what the configuration listens on (the traits' port when it says nothing)
  Text errorLog;                // empty when unknown
};

// `binaryPath`: the service's registered command line; empty when the
// service is not registered.
ServerFilesView ReadServerFiles(const Bundle& bundle, const ServerTraits& traits, const Text& binaryPath,
                                const SystemInfo& system);

// Each server's reading of its configuration into the view (the traits'
// readConfiguration), once the view knows the server's folder.
void ReadApacheConfiguration(ServerFilesView& view, const Bundle& bundle, const ServerTraits& traits,
                             const Text& binaryPath, const SystemInfo& system);
void ReadMySqlConfiguration(ServerFilesView& view, const Bundle& bundle, const ServerTraits& traits,
                            const Text& binaryPath, const SystemInfo& system);
