// The smallest program that does what the tool's window shows: one window
// with push buttons, check boxes, three drop-down lists, labels and a timer
// that ticks every second. Plain Win32, no C++ library. The size, start-up
// and memory benchmarks measure the tool against it; it carries the tool's
// manifest (common controls 6, asInvoker). Built with MINIMAL_WINDOW_TOOLTIP
// (the target minimal_window_tooltip), its Apache box also has a tooltip of
// fixed text, made as the tool makes its tooltips: the baseline of the
// answer benchmark.
#include <windows.h>

#include <commctrl.h>

namespace {

constexpr UINT_PTR kTimerId = 1;
int g_ticks = 0;

#ifdef MINIMAL_WINDOW_TOOLTIP
char g_tooltipText[] = "Apache服务的检查结果：\n[正常] 正在运行。";

void AddTooltip(HWND window, HWND control) {
  HWND tooltips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
  SendMessageA(tooltips, TTM_SETMAXTIPWIDTH, 0, 460);
  SendMessageA(tooltips, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = g_tooltipText;
  SendMessageA(tooltips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  // The tool's second way in: the control's rectangle of the window.
  tool.uFlags = TTF_SUBCLASS;
  tool.uId = 1;
  GetWindowRect(control, &tool.rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&tool.rect), 2);
  SendMessageA(tooltips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}
#endif

HWND Child(HWND parent, const char* kind, const char* text, DWORD style, int x, int y, int width, int height) {
  return CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

void AddControls(HWND window) {
  Child(window, "STATIC", "Vemtra", 0, 35, 70, 70, 24);
  Child(window, "STATIC", "Apache", 0, 35, 110, 70, 24);
  Child(window, "STATIC", "MySQL", 0, 35, 150, 70, 24);
  Child(window, "STATIC", "", SS_CENTER, 98, 237, 312, 24);
  [[maybe_unused]] HWND apacheBox = Child(window, "BUTTON", "Apache", BS_AUTOCHECKBOX, 174, 40, 80, 24);
#ifdef MINIMAL_WINDOW_TOOLTIP
  AddTooltip(window, apacheBox);
#endif
  Child(window, "BUTTON", "MySQL", BS_AUTOCHECKBOX, 319, 40, 80, 24);
  for (int i = 0; i < 3; ++i) {
    Child(window, "BUTTON", "...", BS_PUSHBUTTON, 105, 71 + 40 * i, 50, 32);
    HWND list = Child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 412, 77 + 40 * i, 60, 160);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("1.0"));
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("2.0"));
    SendMessageA(list, CB_SETCURSEL, 0, 0);
  }
  for (int i = 0; i < 3; ++i) Child(window, "BUTTON", "OK", BS_PUSHBUTTON, 164 + 70 * i, 192, 60, 32);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AddControls(window);
      SetTimer(window, kTimerId, 1000, nullptr);
      return 0;
    case WM_TIMER:
      ++g_ticks;
      return 0;
    case WM_DESTROY:
      KillTimer(window, kTimerId);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "MinimalWindow";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "MinimalWindow", "Minimal window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 514, 316, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
