// Entry point of vemtra-autostart.exe (a program of the Windows subsystem:
// the MinGW runtime calls main for it as for a console program).
#include "platform/win32/dll_search.h"
#include "window/program.h"

int main() {
  win32::LoadDllsFromSystemDirectoryOnly();
  return ProgramStart();
}
