// Start-up of window programs, measured alike: from the call that creates
// the process to its first top-level window shown with the process idle
// (waiting for input with none pending). The programs run in turn, one
// warm-up run each first, each run ended by closing the window. Writes,
// for each program, its median and fastest time, and the ratios of the
// first program to the second (the baseline), to RESULT_FILE. Besides the
// ratio of the medians, the median of the ratios of each run to the
// baseline's run right after it: the machine's load drifts over a run of
// minutes, and a pair started moments apart sees the same load.
//   startup_bench.exe RUNS RESULT_FILE PROGRAM BASELINE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_clock.h"

namespace {

struct Search {
  DWORD processId;
  HWND window;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  search->window = window;
  return FALSE;
}

// Milliseconds to the shown and idle window; negative when it never came.
double StartOnce(const std::string& program) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::string commandLine = "\"" + program + "\"";
  const double begin = bench::NowMs();
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return -1;
  }
  double took = -1;
  Search search{started.dwProcessId, nullptr};
  if (WaitForInputIdle(started.hProcess, 30000) == 0) {
    for (int i = 0; i < 30000 && !search.window; ++i) {
      EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
      if (!search.window) Sleep(1);
    }
    if (search.window) took = bench::NowMs() - begin;
  }
  if (search.window) PostMessageA(search.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(started.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return took;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: startup_bench.exe RUNS RESULT_FILE PROGRAM BASELINE\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::string programs[2] = {argv[3], argv[4]};
  std::vector<double> times[2];
  for (const std::string& program : programs) StartOnce(program);  // warm-up
  for (int run = 0; run < runs; ++run) {
    for (int p = 0; p < 2; ++p) {
      double took = StartOnce(programs[p]);
      if (took < 0) {
        std::fprintf(stderr, "startup_bench: %s showed no window\n", programs[p].c_str());
        return 1;
      }
      times[p].push_back(took);
    }
  }
  FILE* result = std::fopen(argv[2], "w");
  if (!result) return 1;
  std::fprintf(result, "runs of each program, in turn: %d\n", runs);
  for (int p = 0; p < 2; ++p) {
    std::fprintf(result, "  %s: median %.1f ms, fastest %.1f ms\n", programs[p].c_str(), Median(times[p]),
                 *std::min_element(times[p].begin(), times[p].end()));
  }
  std::fprintf(result, "start-up ratio, median runs:  %.2fx\n", Median(times[0]) / Median(times[1]));
  std::vector<double> paired;
  for (int run = 0; run < runs; ++run) paired.push_back(times[0][run] / times[1][run]);
  std::fprintf(result, "start-up ratio, median pair:  %.2fx\n", Median(paired));
  std::fprintf(result, "start-up ratio, fastest runs: %.2fx\n",
               *std::min_element(times[0].begin(), times[0].end()) /
                   *std::min_element(times[1].begin(), times[1].end()));
  std::fclose(result);
  return 0;
}
