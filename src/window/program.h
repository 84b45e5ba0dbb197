// Start and end of the program.
#pragma once

#include "window/program_state.h"

// Creates the service controller, shows the main window and runs its message
// loop; returns 0 once the window has closed.
int ProgramStart();

// ProgramStart's run on a given state: the service controller is created in
// it, the window's handlers work on it, and OnProgramExit runs on it after
// the window has closed.
int RunMainWindow(ProgramState& state);

// Runs once when the program ends: drops the service controller and the texts.
void OnProgramExit(ProgramState& state);
