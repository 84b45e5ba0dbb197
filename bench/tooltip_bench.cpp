// The lines of the Apache box's tooltip, worked out as the window works
// them out off its thread (the whole diagnosis of Apache, its files and
// logs read), and the stamp that lets a second hover show them again
// without that, against a tooltip of fixed text, in alternating rounds in
// one process; the system's delay before a tooltip shows, which all add
// to; and what Apache's own check (httpd -t) adds where the tooltip runs
// it: a failed start that nothing else explains.
//   tooltip_bench.exe ROOT ROUNDS
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"

#include "bundle/bundle.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/server_files_view.h"
#include "diagnosis/server_traits.h"
#include "support/machine.h"
#include "window/handler_context.h"
#include "window/handlers/tooltips.h"
#include "window/main_window.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Text FixedTooltip() { return "Apache服务的检查结果：\n[正常] 正在运行。\n"; }

template <class Tooltip>
double TimeOnce(Tooltip tooltip, size_t& length) {
  const double start = bench::NowMs();
  length = tooltip().size();
  return bench::NowMs() - start;
}

// The delay before a tooltip control shows its tooltip, as the system sets
// it for a new one.
int InitialDelayMs() {
  InitCommonControls();
  HWND tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  const int delay = tooltip ? static_cast<int>(SendMessageA(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)) : -1;
  if (tooltip) DestroyWindow(tooltip);
  return delay;
}

double TimeApacheCheck(const Bundle& bundle) {
  const ServerFilesView view = ReadServerFiles(bundle, TraitsOf(Server::Apache), Text(), ReadSystemInfo());
  Findings findings;
  const double start = bench::NowMs();
  CheckApacheConfiguration(view, findings);
  return bench::NowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tooltip_bench.exe ROOT ROUNDS\n");
    return 2;
  }
  ProgramState state;
  BundleChoice choice;
  choice.root = Text(argv[1]);
  state.bundle = DescribeBundle(choice);
  ui::ControlModel window(MainWindowTemplate());
  const MainWindowContext context{window, state};
  const int rounds = std::max(1, std::atoi(argv[2]));
  const ui::TooltipWork work = ApacheBoxTooltip(context);
  std::vector<double> diagnosed;
  std::vector<double> stamped;
  std::vector<double> fixed;
  size_t diagnosedLength = 0;
  size_t stampLength = 0;
  size_t fixedLength = 0;
  TimeOnce(work.lines, diagnosedLength);  // warm: the system's caches
  for (int round = 0; round < rounds; ++round) {
    diagnosed.push_back(TimeOnce(work.lines, diagnosedLength));
    stamped.push_back(TimeOnce(work.stamp, stampLength));
    fixed.push_back(TimeOnce(FixedTooltip, fixedLength));
  }
  std::vector<double> checked;
  for (int round = 0; round < rounds; ++round) checked.push_back(TimeApacheCheck(state.bundle));
  const double diagnosedMedian = Median(diagnosed);
  const double stampMedian = Median(stamped);
  const double checkMedian = Median(checked);
  const double fixedMedian = Median(fixed);
  const int delay = InitialDelayMs();
  std::printf("Apache box's tooltip worked out: median %.2f ms (%zu bytes)\n", diagnosedMedian, diagnosedLength);
  std::printf("its stamp, all a second hover works out while nothing changed: median %.2f ms\n", stampMedian);
  std::printf("fixed tooltip text: median %.4f ms (%zu bytes)\n", fixedMedian, fixedLength);
  std::printf("the system's delay before a tooltip shows: %d ms\n", delay);
  if (delay > 0) {
    std::printf("hover to shown, worked out / fixed: %.3f\n", (delay + diagnosedMedian) / (delay + fixedMedian));
    std::printf("hover to shown again, stamp / fixed: %.3f\n", (delay + stampMedian) / (delay + fixedMedian));
  }
  std::printf("Apache's own check (httpd -t): median %.2f ms\n", checkMedian);
  if (delay > 0) {
    std::printf("hover to shown with Apache's check, worked out / fixed: %.3f\n",
                (delay + diagnosedMedian + checkMedian) / (delay + fixedMedian));
  }
  return 0;
}
