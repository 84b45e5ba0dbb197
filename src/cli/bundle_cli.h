// vemtra-ctl: what the window does, for scripts and for a console, on the
// same decisions (bundle/bundle.h, bundle/service_setup.h) and with the
// diagnosis (doctor). Portable: it writes ANSI text to the sinks it is
// given; the Windows entry point converts it for the console.
//   status | autostart | stop | remove [--yes] | open-admin | doctor [--json]
//   options of every command: --root DIR, --generation 8.0前|8.0后, --mysql VERSION
//   options of the commands that change services: --wait SECONDS, --no-wait
// The table of commands is here; ctl_context.h names the files of the
// commands and their parts.
// Exit codes: 0 done (or all well), 1 failed (or a problem found), 2 usage.
#pragma once

#include <vector>

#include "support/input.h"
#include "support/output.h"
#include "support/text.h"

int RunBundleCli(const std::vector<Text>& args, OutputSink& out, OutputSink& err, LineInput& in);
