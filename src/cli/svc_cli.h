// vemtra-svc: a command line over ServiceController in the manner of sc.exe,
// showing the library's Chinese labels. Portable: it writes ANSI text to the
// sinks it is given; the Windows entry point gives the standard handles.
// Every decision about a service stays in the library: the command line
// parses, calls one operation and prints its result.
#pragma once

#include <vector>

#include "cli/console_program.h"
#include "support/output.h"
#include "support/text.h"

// Runs one command line (the arguments after the program name). Results go
// to `out`; failures and usage lines to `err`.
int RunServiceCli(const std::vector<Text>& args, OutputSink& out, OutputSink& err);
