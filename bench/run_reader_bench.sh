#!/usr/bin/env bash
# The configuration readers on large inputs (bench/reader_bench.cpp): 32,000
# Define lines, 8,000 LoadModule lines, an Include of 5,000 files and a
# MySQL !includedir of 5,000 files, each against the same lines as a
# baseline and again at twice the size. Prints the times, the ratios to the
# baselines and the growth from n to 2n; no thresholds. The readers are
# portable code, measured by default in the native build (optimised, with
# debug information), not under Wine; a Windows preset runs under Wine.
#   bench/run_reader_bench.sh [PRESET]     (default: native)
# VEMTRA_BENCH_ROUNDS sets the rounds of each measurement (5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-native}
rounds=${VEMTRA_BENCH_ROUNDS:-5}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 2 --target reader_bench >/dev/null
build=$root/build/$preset
if [[ $preset == native ]]; then
  "$build/bench/reader_bench" "$rounds"
else
  "$root/tools/wine-run" "$build/bench/reader_bench.exe" "$rounds"
fi
