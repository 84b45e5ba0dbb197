// vemtra-ctl as a front of the diagnosis: its words, made of its commands
// and options, which can always be used.
#pragma once

#include "diagnosis/advice.h"

const FrontWording& ConsoleWording();

// With `ownCheck`, a server's own check runs whenever the server does not
// run.
FrontState ConsoleFront(ProgramCheck ownCheck = nullptr);
