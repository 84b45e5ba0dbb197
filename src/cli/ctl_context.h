// What a command of vemtra-ctl works with: the service manager, the bundle
// as the options describe it (and what the options said), the command's
// arguments and its output. The commands that only read (status,
// open-admin, doctor) and those that change services (autostart, stop,
// remove) live in files of their own.
#pragma once

#include "bundle/bundle.h"
#include "cli/arguments.h"
#include "cli/console_program.h"
#include "svcctl/service_controller.h"

struct CtlContext {
  ServiceController& services;
  const Bundle& bundle;
  const BundleChoice& choice;
  const Invocation& invocation;
  Io& io;
};

// The commands that read (ctl_reading_commands.cpp).
int RunStatus(CtlContext& context);
int RunOpenAdmin(CtlContext& context);
int RunDoctor(CtlContext& context);
// A server's error log and its last lines (ctl_logs_command.cpp).
int RunLogs(CtlContext& context);

// The commands that change services (ctl_changing_commands.cpp).
int RunAutoStart(CtlContext& context);
int RunStop(CtlContext& context);
int RunRemove(CtlContext& context);

// The repairs of what the diagnosis found, and undoing the last one
// (ctl_repair_commands.cpp).
int RunRepair(CtlContext& context);
int RunUndo(CtlContext& context);

// The root with how it was found, the layout and both server directories,
// one row each.
void PrintBundle(CtlContext& context);
