// vemtra-svc.exe: the entry point of the service command line, writing to
// the standard handles.
#include <vector>

#include "platform/win32/console_output.h"
#include "platform/win32/dll_search.h"
#include "cli/svc_cli.h"

int main(int argc, char** argv) {
  win32::LoadDllsFromSystemDirectoryOnly();
  std::vector<Text> args(argv + 1, argv + argc);
  win32::StandardOutput out(win32::StandardOutput::kOutput);
  win32::StandardOutput err(win32::StandardOutput::kError);
  int code = RunServiceCli(args, out, err);
  out.Flush();
  err.Flush();
  return code;
}
