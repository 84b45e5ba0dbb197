// The message pump and the clock of the system facilities on the real
// Windows calls: all that the service library needs of them. The others are
// in system_win32.cpp (directory test, processes, opening an address) and
// dialogs_win32.cpp (message box, folder chooser).
#include <windows.h>

#include <algorithm>

#include "support/system.h"

void ProcessEvents() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // left for the message loop
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool IsInputWaiting() { return GetInputState() != FALSE; }

uint32_t GetUptime() { return GetTickCount(); }

void SleepFor(int32_t milliseconds) { Sleep(static_cast<DWORD>(std::max(milliseconds, int32_t{0}))); }
