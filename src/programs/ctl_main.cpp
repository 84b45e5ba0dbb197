// vemtra-ctl.exe: the entry point of the bundle's console program, on the
// standard handles.
#include <vector>

#include "cli/bundle_cli.h"
#include "platform/win32/console_input.h"
#include "platform/win32/console_output.h"
#include "platform/win32/dll_search.h"

int main(int argc, char** argv) {
  win32::LoadDllsFromSystemDirectoryOnly();
  std::vector<Text> args(argv + 1, argv + argc);
  win32::StandardOutput out(win32::StandardOutput::kOutput);
  win32::StandardOutput err(win32::StandardOutput::kError);
  win32::StandardInput in;
  int code = RunBundleCli(args, out, err, in);
  out.Flush();
  err.Flush();
  return code;
}
