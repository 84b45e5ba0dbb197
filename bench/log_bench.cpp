// The diagnosis of a bundle whose servers' error logs are large against the
// same bundle with empty logs, in alternating rounds in one process: what
// reading only a log's tail costs as the log grows.
//   log_bench.exe ROOT_WITH_EMPTY_LOGS ROOT_WITH_LARGE_LOGS ROUNDS
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"

#include "bundle/bundle.h"
#include "cli/console_wording.h"
#include "diagnosis/diagnosis.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One whole diagnosis, as vemtra-ctl doctor makes it; its findings count,
// so that nothing is left out.
double DiagnoseOnce(const Bundle& bundle, size_t& findings) {
  const double start = bench::NowMs();
  findings = Diagnose(bundle, ConsoleFront()).size();
  return bench::NowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: log_bench.exe ROOT_WITH_EMPTY_LOGS ROOT_WITH_LARGE_LOGS ROUNDS\n");
    return 2;
  }
  BundleChoice emptyChoice;
  emptyChoice.root = Text(argv[1]);
  BundleChoice largeChoice;
  largeChoice.root = Text(argv[2]);
  const Bundle empty = DescribeBundle(emptyChoice);
  const Bundle large = DescribeBundle(largeChoice);
  const int rounds = std::max(1, std::atoi(argv[3]));
  std::vector<double> emptyTimes;
  std::vector<double> largeTimes;
  size_t emptyFindings = 0;
  size_t largeFindings = 0;
  DiagnoseOnce(empty, emptyFindings);  // warm: the system's caches
  DiagnoseOnce(large, largeFindings);
  for (int round = 0; round < rounds; ++round) {
    emptyTimes.push_back(DiagnoseOnce(empty, emptyFindings));
    largeTimes.push_back(DiagnoseOnce(large, largeFindings));
  }
  const double emptyMedian = Median(emptyTimes);
  const double largeMedian = Median(largeTimes);
  std::printf("doctor with empty logs: median %.2f ms (%zu findings)\n", emptyMedian, emptyFindings);
  std::printf("doctor with large logs: median %.2f ms (%zu findings)\n", largeMedian, largeFindings);
  std::printf("ratio large/empty: %.3f\n", largeMedian / emptyMedian);
  return 0;
}
