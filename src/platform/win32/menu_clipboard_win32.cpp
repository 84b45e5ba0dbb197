// The shortcut menu and the clipboard on the real Windows calls. Both need
// a window of the calling thread: the program's window, or a hidden one
// made for the call when it has none.
#include <windows.h>

#include <cstring>
#include <string>

#include "support/machine.h"
#include "support/system.h"

namespace {

// A visible window of the calling thread, else a hidden one of its own
// for as long as this lives.
class ThreadWindow {
 public:
  ThreadWindow() {
    EnumThreadWindows(GetCurrentThreadId(), &ThreadWindow::TakeVisible, reinterpret_cast<LPARAM>(&window_));
    if (!window_) {
      window_ = made_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    }
  }
  ThreadWindow(const ThreadWindow&) = delete;
  ThreadWindow& operator=(const ThreadWindow&) = delete;
  ~ThreadWindow() {
    if (made_) DestroyWindow(made_);
  }

  HWND Get() const { return window_; }

 private:
  static BOOL CALLBACK TakeVisible(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  HWND window_ = nullptr;
  HWND made_ = nullptr;
};

class PopupMenu {
 public:
  PopupMenu() : menu_(CreatePopupMenu()) {}
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu() {
    if (menu_) DestroyMenu(menu_);
  }
  HMENU Get() const { return menu_; }

 private:
  HMENU menu_;
};

}  // namespace

int ShowMenu(const std::vector<MenuEntry>& entries, ScreenPoint at) {
  const ThreadWindow owner;
  const PopupMenu menu;
  if (!owner.Get() || !menu.Get()) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    // Command ids count from 1: TrackPopupMenu gives 0 for no choice.
    const UINT flags = entry.separator ? MF_SEPARATOR : MF_STRING | (entry.greyed ? MF_GRAYED : MF_ENABLED);
    AppendMenuA(menu.Get(), flags, i + 1, entry.separator ? nullptr : entry.text.c_str());
  }
  // The menu closes when the user clicks elsewhere only while its owner is
  // in the foreground; the message after it lets the owner see the close.
  SetForegroundWindow(owner.Get());
  const BOOL chosen = TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0,
                                     owner.Get(), nullptr);
  PostMessageA(owner.Get(), WM_NULL, 0, 0);
  if (chosen <= 0 || static_cast<size_t>(chosen) > entries.size()) return -1;
  const MenuEntry& entry = entries[static_cast<size_t>(chosen) - 1];
  return entry.greyed || entry.separator ? -1 : chosen - 1;
}

CallResult PutOnClipboard(const Text& text) {
  const std::u16string wide = ToUtf16(text);
  const ThreadWindow owner;
  if (!owner.Get()) return CallResult::Failure(GetLastError());
  if (!OpenClipboard(owner.Get())) return CallResult::Failure(GetLastError());
  CallResult result;
  const size_t bytes = (wide.size() + 1) * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* locked = memory ? GlobalLock(memory) : nullptr;
  if (!locked) {
    result = CallResult::Failure(GetLastError());
  } else {
    std::memcpy(locked, wide.c_str(), bytes);
    GlobalUnlock(memory);
    // The clipboard owns the memory once it has taken it.
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
      result = CallResult::Failure(GetLastError());
    } else {
      memory = nullptr;
    }
  }
  if (memory) GlobalFree(memory);
  CloseClipboard();
  return result;
}
