// Reading a service's registered command line the way the service manager
// reads it.
#pragma once

#include "support/text.h"

// The program of a registered command line: the text inside the leading
// quotes, or, without quotes, everything up to and including the first
// ".exe" that ends a word (any letter case), or else the first word.
Text ProgramOfCommandLine(const Text& commandLine);

// True for a command line whose program is not quoted and holds a blank:
// the manager then tries each blank as the end of the program, so
// "C:\Program Files\a.exe" may run "C:\Program.exe" instead.
bool HasUnquotedBlank(const Text& commandLine);
