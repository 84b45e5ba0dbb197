// Stamps of what a diagnosis reads, for reusing its findings while nothing
// they came from has changed: quick to take (the service's state and
// registration, the listeners, the sizes and write times of the files),
// far quicker than the diagnosis itself, which reads the files, the logs,
// the programs' DLLs and the event log, and may run Apache's own check.
// Two equal stamps stand for the same findings; the event log is left out,
// since a new record of the service manager comes with a change of the
// service's state.
#pragma once

#include "bundle/bundle.h"
#include "diagnosis/server_traits.h"

// The server's service (state, exit codes, program, start type), the
// listeners of its ports and the stamps of its configuration files, its
// error log and its program.
Text ServerStamp(const Bundle& bundle, Server server);

// The rights and the bundle's folders and installers.
Text BundleStamp(const Bundle& bundle);
