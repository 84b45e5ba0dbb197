#!/usr/bin/env bash
# Start-up of vemtra-autostart.exe against the minimal window program with
# the same manifest (common controls 6), both from a release build, under
# Wine in a session of its own, inside a Wine virtual desktop: process start
# to the main window shown and idle, the two in turn (bench/startup_bench.cpp).
# Prints the medians, the fastest runs and their ratios; no thresholds.
#   bench/run_startup_bench.sh [PRESET]     (default: win64-release)
# VEMTRA_BENCH_RUNS sets the runs of each program (25).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-win64-release}
runs=${VEMTRA_BENCH_RUNS:-25}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target release_programs minimal_window startup_bench -j 2 >/dev/null
build=$root/build/$preset
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

session=$build/bench/startup-session
work=$(mktemp -d)
export VEMTRA_WINE_SESSION=$session
cleanup() {
  "$root/tools/wine-session" stop "$session"
  rm -rf "$work"
}
"$root/tools/wine-session" start "$session"
trap cleanup EXIT

# The virtual desktop ends once the benchmark's last window has closed.
"$root/tools/wine-run" explorer /desktop=vemtra-startup,800x600 "$build/bench/startup_bench.exe" "$runs" \
  "$(windows_path "$work/result.txt")" "$(windows_path "$build/release/vemtra-autostart.exe")" \
  "$(windows_path "$build/bench/minimal_window.exe")" >"$work/explorer.log" 2>&1 || true
for _ in $(seq 600); do
  [ -s "$work/result.txt" ] && break
  sleep 1
done
[ -s "$work/result.txt" ] || { echo "no result from startup_bench" >&2; cat "$work/explorer.log" >&2; exit 1; }
sleep 1
echo "=== start-up under Wine: vemtra-autostart.exe / minimal window, both with common controls 6 ($preset)"
tr -d '\r' <"$work/result.txt" | sed "s#Z:.*\\\\##"
