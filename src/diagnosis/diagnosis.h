// Why a server does not run: the rights, the bundle, both services and the
// ports they serve, each examined into findings. Nothing here changes
// anything (the one probe that asks the manager for a change changes
// nothing); the window shows the findings as tooltips and the console
// program's doctor prints them.
#pragma once

#include "bundle/bundle.h"
#include "diagnosis/advice.h"
#include "diagnosis/findings.h"
#include "diagnosis/server_traits.h"

// Each takes the front that shows the findings, whose ways the advice
// names.

// Whether services can be created and changed (administrator rights).
Findings DiagnoseRights(const FrontState& front);

// The root and how it was found, the layout, each server directory with its
// installer, and the phpMyAdmin folder.
Findings DiagnoseBundle(const Bundle& bundle, const FrontState& front);

// The server's service and the port it serves.
Findings DiagnoseServer(const Bundle& bundle, Server server, const FrontState& front);

// Everything: rights, bundle, Apache, MySQL.
Findings Diagnose(const Bundle& bundle, const FrontState& front);

// Where the server's error log is, as its configuration (and its registered
// service's command line) says; empty when that cannot be told.
Text ServerErrorLog(const Bundle& bundle, Server server);

// phpMyAdmin's address on the port Apache's configuration listens on (its
// first Listen, where none is port 80): the bundle's address when Apache
// listens on 80 or its configuration cannot be read; empty for a layout
// without one. Reads Apache's configuration.
Text AdminAddressOnApachesPort(const Bundle& bundle);

// Apache's own check of its configuration (httpd -t, hidden, bounded in
// time), a front's ownCheck: it says what Apache says when it fails.
void CheckApacheConfiguration(const ServerFilesView& view, std::vector<Finding>& findings);
