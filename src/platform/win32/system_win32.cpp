// The system facilities on the real Windows calls (ANSI entry points): the
// directory test, processes and opening an address. The dialogs are in
// dialogs_win32.cpp and the message pump and the clock in events_win32.cpp,
// so that a program links (and imports) only what it calls.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/win32/kernel_handle.h"
#include "platform/win32/system_library.h"
#include "support/system.h"

namespace {

// ShowWindow commands for the show modes 1 to 6.
constexpr WORD kShowCommands[] = {
    SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE,
};
static_assert(std::size(kShowCommands) == kShowMinNoActive - kShowHidden + 1);

WORD ShowCommandOf(int showMode) {
  return kShowCommands[std::clamp(showMode, int{kShowHidden}, int{kShowMinNoActive}) - kShowHidden];
}

}  // namespace

bool IsDirectory(const Text& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RunProgram(const Text& commandLine, bool wait, int showMode) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowCommandOf(showMode);
  std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
  writableCommandLine.push_back('\0');
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, writableCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return false;
  }
  win32::KernelHandle process(started.hProcess);
  win32::KernelHandle thread(started.hThread);
  if (wait) {
    WaitForSingleObject(process.Get(), INFINITE);
  } else {
    WaitForInputIdle(process.Get(), 1000);
  }
  return true;
}

void OpenUrl(const Text& address) {
  // The shell is loaded when an address is first opened.
  static const auto shellExecute = win32::SystemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
  if (shellExecute) shellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
