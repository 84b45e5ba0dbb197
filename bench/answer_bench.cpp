// How long a window program's window takes to answer while the tooltip of
// one of its controls is being worked out. Starts PROGRAM, waits for its
// main window and lets it settle, rests the mouse on the button or check
// box whose caption is CONTROL, then for SECONDS sends the window WM_NULL
// every 16 ms and times each answer. Meanwhile it times hover to shown (a
// visible tooltip of the process) and hover to its lines (the tooltip's
// text no longer the working line). Then it closes the window and records
// whether the process ended and which of its httpd.exe (Apache's own
// check, run by the tooltip) ran at the close and were left behind (those
// are ended here). Writes one line of key=value facts to RESULT_FILE (made
// in one step, so that a script may wait for it); times in milliseconds,
// -1 for what never happened. With "again", the measuring is done twice in
// one window: the mouse rests on the control, leaves it, and comes back;
// the second time is written: the same window and control with the
// tooltip's lines already worked out (the baseline of the worked-out one).
//   answer_bench.exe PROGRAM CONTROL SECONDS RESULT_FILE [again]
#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "ui/window_description.h"

namespace {

constexpr double kPingEveryMs = 16;
constexpr UINT kPingTimeoutMs = 10000;
// A window under emulated 32-bit Wine shows about 5 s after its start.
constexpr DWORD kWindowTimeoutMs = 60000;
// Two ticks of the tool's status monitor: the work of its first ticks done
// before the mouse comes.
constexpr DWORD kSettleMs = 2500;
// A tooltip that has not shown by then gets the mouse moved onto its
// control again (as the UI driver does: every move restarts the delay).
constexpr double kMoveAgainMs = 2000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr char kCheckProgram[] = "httpd.exe";

struct WindowSearch {
  DWORD processId;
  HWND found;
};

bool OfProcess(HWND window, DWORD processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner == processId && IsWindowVisible(window);
}

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  // Tooltips are owned by the window they serve.
  if (!OfProcess(window, search->processId) || GetWindow(window, GW_OWNER)) return TRUE;
  search->found = window;
  return FALSE;
}

BOOL CALLBACK MatchShownTooltip(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  if (!OfProcess(window, search->processId)) return TRUE;
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpiA(className, TOOLTIPS_CLASSA) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindWindowOf(DWORD processId, WNDENUMPROC match) {
  WindowSearch search{processId, nullptr};
  EnumWindows(match, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ControlSearch {
  const char* caption;
  HWND found;
};

// A button (check boxes are buttons) with the caption: labels may carry the
// same words.
BOOL CALLBACK MatchCaption(HWND control, LPARAM data) {
  auto* search = reinterpret_cast<ControlSearch*>(data);
  char className[64] = {};
  GetClassNameA(control, className, sizeof className);
  char text[256] = {};
  GetWindowTextA(control, text, sizeof text);
  if (lstrcmpiA(className, "Button") != 0 || std::strcmp(text, search->caption) != 0) return TRUE;
  search->found = control;
  return FALSE;
}

HWND FindControl(HWND window, const char* caption) {
  ControlSearch search{caption, nullptr};
  EnumChildWindows(window, MatchCaption, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A window's text in the ANSI code page, asked of its thread; empty when it
// does not answer.
std::string TextOf(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text),
                           SMTO_NORMAL, kPingTimeoutMs, &copied)) {
    return {};
  }
  char ansi[8192] = {};
  const int length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(copied), ansi, sizeof ansi, nullptr, nullptr);
  return std::string(ansi, static_cast<size_t>(std::max(length, 0)));
}

// The mouse onto the control's centre: from beside it, the cursor placed
// and then moved by input, as a hand moves it, and a move message for the
// control, which the tooltip control watches.
void MoveMouseOnto(HWND control) {
  RECT rect;
  GetClientRect(control, &rect);
  POINT centre{rect.right / 2, rect.bottom / 2};
  POINT screen = centre;
  ClientToScreen(control, &screen);
  constexpr LONG kStep = 4;
  SetCursorPos(screen.x - kStep, screen.y);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = kStep;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &move, sizeof move);
  SetCursorPos(screen.x, screen.y);
  PostMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
}

// The running processes named `name` that `parentId` started; ended too
// when `end` is set.
int ChildrenNamed(DWORD parentId, const char* name, bool end) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parentId || lstrcmpiA(entry.szExeFile, name) != 0) continue;
    ++count;
    if (!end) continue;
    if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(child, 1);
      CloseHandle(child);
    }
  }
  CloseHandle(snapshot);
  return count;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
  return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

struct Measures {
  std::vector<double> latencies;
  std::vector<double> sentAt;  // each ping's time after the hover
  int unanswered = 0;
  int moves = 0;
  double shownMs = -1;
  double linesMs = -1;
  int checksAtClose = -1;
  int checksLeft = -1;
  bool ended = false;
  double closeMs = -1;
};

void Measure(HWND window, HWND control, DWORD processId, double seconds, Measures& m) {
  const double hoverAt = bench::NowMs();
  MoveMouseOnto(control);
  m.moves = 1;
  double lastMove = hoverAt;
  HWND tooltip = nullptr;
  for (double sent = hoverAt; sent - hoverAt < seconds * 1000; sent = bench::NowMs()) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kPingTimeoutMs, &result)) ++m.unanswered;
    m.latencies.push_back(bench::NowMs() - sent);
    m.sentAt.push_back(sent - hoverAt);
    if (!tooltip) {
      tooltip = FindWindowOf(processId, MatchShownTooltip);
      if (tooltip) {
        m.shownMs = bench::NowMs() - hoverAt;
      } else if (bench::NowMs() - lastMove > kMoveAgainMs) {
        MoveMouseOnto(control);
        lastMove = bench::NowMs();
        ++m.moves;
      }
    }
    if (tooltip && m.linesMs < 0) {
      const std::string text = TextOf(tooltip);
      if (!text.empty() && text.find(ui::kTooltipWorking) == std::string::npos) m.linesMs = bench::NowMs() - hoverAt;
    }
    const double wait = sent + kPingEveryMs - bench::NowMs();
    if (wait > 0) Sleep(static_cast<DWORD>(wait));
  }
}

// The mouse off the control, to the window's corner, until the tooltip has
// gone.
void MoveMouseAway(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  SetCursorPos(rect.left + 2, rect.top + 2);
  PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  Sleep(1500);
}

void CloseAndLook(HWND window, HANDLE process, DWORD processId, Measures& m) {
  m.checksAtClose = ChildrenNamed(processId, kCheckProgram, false);
  const double closedAt = bench::NowMs();
  PostMessageA(window, WM_CLOSE, 0, 0);
  m.ended = WaitForSingleObject(process, kEndTimeoutMs) == WAIT_OBJECT_0;
  if (m.ended) m.closeMs = bench::NowMs() - closedAt;
  m.checksLeft = ChildrenNamed(processId, kCheckProgram, true);
  if (!m.ended) TerminateProcess(process, 1);
}

// When the longest answer was asked for, after the hover.
double LongestAt(const Measures& m) {
  if (m.latencies.empty()) return -1;
  const auto longest = std::max_element(m.latencies.begin(), m.latencies.end()) - m.latencies.begin();
  return m.sentAt[static_cast<size_t>(longest)];
}

bool WriteResult(const char* path, const Measures& m) {
  const std::string partial = std::string(path) + ".partial";
  FILE* out = std::fopen(partial.c_str(), "w");
  if (!out) return false;
  std::fprintf(out,
               "pings=%zu unanswered=%d max=%.2f max_at=%.0f p99=%.2f median=%.2f moves=%d shown=%.1f lines=%.1f "
               "checks_at_close=%d checks_left=%d ended=%s close=%.1f\n",
               m.latencies.size(), m.unanswered, Percentile(m.latencies, 1.0), LongestAt(m), Percentile(m.latencies, 0.99),
               Percentile(m.latencies, 0.5), m.moves, m.shownMs, m.linesMs, m.checksAtClose, m.checksLeft,
               m.ended ? "yes" : "no", m.closeMs);
  std::fclose(out);
  return MoveFileExA(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

int Fail(const char* what, HANDLE process) {
  std::fprintf(stderr, "answer_bench: %s\n", what);
  if (process) TerminateProcess(process, 1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool again = argc == 6 && std::strcmp(argv[5], "again") == 0;
  if ((argc != 5 && !again) || std::atof(argv[3]) <= 0) {
    std::fprintf(stderr, "usage: answer_bench.exe PROGRAM CONTROL SECONDS RESULT_FILE [again]\n");
    return 2;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::string commandLine = std::string("\"") + argv[1] + "\"";
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return Fail("the program did not start", nullptr);
  }
  CloseHandle(started.hThread);
  WaitForInputIdle(started.hProcess, kWindowTimeoutMs);
  HWND window = nullptr;
  HWND control = nullptr;
  const double begin = bench::NowMs();
  while (!control && bench::NowMs() - begin < kWindowTimeoutMs) {
    window = FindWindowOf(started.dwProcessId, MatchMainWindow);
    if (window) control = FindControl(window, argv[2]);
    if (!control) Sleep(10);
  }
  if (!control) return Fail("no main window with that control", started.hProcess);
  Sleep(kSettleMs);
  Measures measures;
  Measure(window, control, started.dwProcessId, std::atof(argv[3]), measures);
  if (again) {
    MoveMouseAway(window);
    measures = Measures();
    Measure(window, control, started.dwProcessId, std::atof(argv[3]), measures);
  }
  CloseAndLook(window, started.hProcess, started.dwProcessId, measures);
  CloseHandle(started.hProcess);
  return WriteResult(argv[4], measures) ? 0 : 1;
}
