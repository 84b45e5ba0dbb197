// The dialogs of the system facilities on the real Windows calls: the
// message box and the folder chooser (shell and COM, loaded when the chooser
// is first shown: see system_library.h). The directory test,
// processes and opening an address are in system_win32.cpp, the message
// pump and the clock in events_win32.cpp.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/system_library.h"
#include "support/system.h"

namespace {

constexpr char kDefaultMessageTitle[] = "信息：";

// Every top-level window of the calling thread disabled for the owner's
// lifetime; each gets its former enabled state back afterwards.
class DisabledThreadWindows {
 public:
  DisabledThreadWindows() {
    EnumThreadWindows(GetCurrentThreadId(), &DisabledThreadWindows::Disable,
                      reinterpret_cast<LPARAM>(&windows_));
  }
  DisabledThreadWindows(const DisabledThreadWindows&) = delete;
  DisabledThreadWindows& operator=(const DisabledThreadWindows&) = delete;
  ~DisabledThreadWindows() {
    for (const Window& window : windows_) {
      if (IsWindow(window.handle)) EnableWindow(window.handle, window.wasEnabled);
    }
  }

 private:
  struct Window {
    HWND handle;
    BOOL wasEnabled;
  };

  static BOOL CALLBACK Disable(HWND handle, LPARAM windows) {
    reinterpret_cast<std::vector<Window>*>(windows)->push_back({handle, IsWindowEnabled(handle)});
    EnableWindow(handle, FALSE);
    return TRUE;
  }

  std::vector<Window> windows_;
};

// The shell and COM calls of the folder chooser.
struct ChooserCalls {
  decltype(&CoInitializeEx) initializeCom;
  decltype(&CoUninitialize) uninitializeCom;
  decltype(&CoTaskMemFree) freeComMemory;
  decltype(&SHBrowseForFolderA) browseForFolder;
  decltype(&SHGetPathFromIDListA) pathFromIdList;

  bool Loaded() const {
    return initializeCom && uninitializeCom && freeComMemory && browseForFolder && pathFromIdList;
  }
};

const ChooserCalls& Chooser() {
  using win32::SystemFunction;
  static const ChooserCalls calls{
      SystemFunction<decltype(&CoInitializeEx)>("ole32.dll", "CoInitializeEx"),
      SystemFunction<decltype(&CoUninitialize)>("ole32.dll", "CoUninitialize"),
      SystemFunction<decltype(&CoTaskMemFree)>("ole32.dll", "CoTaskMemFree"),
      SystemFunction<decltype(&SHBrowseForFolderA)>("shell32.dll", "SHBrowseForFolderA"),
      SystemFunction<decltype(&SHGetPathFromIDListA)>("shell32.dll", "SHGetPathFromIDListA"),
  };
  return calls;
}

// COM in a single-threaded apartment, as the folder chooser needs it.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(Chooser().initializeCom(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) Chooser().uninitializeCom();
  }

 private:
  bool initialised_;
};

// The folder chooser's result; empty for a cancel or an item that is not in the file system.
Text PathOfChoice(PIDLIST_ABSOLUTE chosen) {
  if (!chosen) return Text();
  char path[MAX_PATH] = {};
  bool hasPath = Chooser().pathFromIdList(chosen, path);
  Chooser().freeComMemory(chosen);
  return hasPath ? Text(path) : Text();
}

}  // namespace

int ShowMessage(const Text& message, int buttons, const Text& title) {
  UINT style = static_cast<UINT>(buttons);
  if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
  int pressed = MessageBoxA(nullptr, message.c_str(), title.empty() ? kDefaultMessageTitle : title.c_str(), style);
  // A box with only OK has no Cancel: closing it counts as OK.
  if ((style & MB_TYPEMASK) == MB_OK && pressed == IDCANCEL) pressed = IDOK;
  if (pressed < IDOK || pressed > IDNO) return kAnswerCancel;  // the box could not be shown
  return pressed - IDOK;
}

Text BrowseForFolder(const Text& prompt, bool includeFiles) {
  if (!Chooser().Loaded()) return Text();  // no chooser can be shown: as if cancelled
  HWND active = GetActiveWindow();
  HWND foreground = GetForegroundWindow();
  ComApartment com;
  char displayName[MAX_PATH] = {};
  BROWSEINFOA browse = {};
  browse.hwndOwner = active;
  browse.pidlRoot = nullptr;  // the desktop
  browse.pszDisplayName = displayName;
  browse.lpszTitle = prompt.c_str();
  browse.ulFlags = BIF_EDITBOX | (includeFiles ? BIF_BROWSEINCLUDEFILES : 0);
  PIDLIST_ABSOLUTE chosen;
  {
    DisabledThreadWindows disabled;
    chosen = Chooser().browseForFolder(&browse);
  }
  if (active && IsWindow(active)) SetActiveWindow(active);
  if (foreground && IsWindow(foreground)) SetForegroundWindow(foreground);
  return PathOfChoice(chosen);
}
