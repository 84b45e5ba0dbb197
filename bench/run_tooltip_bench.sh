#!/usr/bin/env bash
# How long the window works out the Apache box's tooltip (the whole
# diagnosis of a stopped Apache: its service, program, configuration, error
# log and ports) against a tooltip of fixed text, from a release build
# under Wine in a session of its own (bench/tooltip_bench.cpp). The bundle
# is the fixture's, its Apache configured for port 8080 and its error log
# 256 KB of lines with the port's failure at the end. Prints the medians,
# the system's delay before a tooltip shows and the ratio of hover to
# shown, also with Apache's own check (httpd -t) added; no thresholds.
#   bench/run_tooltip_bench.sh [PRESET]     (default: win64-release)
# VEMTRA_BENCH_ROUNDS sets the rounds (25).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-win64-release}
rounds=${VEMTRA_BENCH_ROUNDS:-25}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 2 --target tooltip_bench vemtra_bundle_programs >/dev/null
build=$root/build/$preset

session=$build/bench/tooltip-session
export VEMTRA_WINE_SESSION=$session
cleanup() { "$root/tools/wine-session" stop "$session"; }
"$root/tools/wine-session" start "$session"
trap cleanup EXIT
drive_c=$session/prefix/drive_c

"$root/tools/wine-run" "$build/tests/bundle-programs/vemtra-make-bundle.exe" 'C:\tooltipbench' from8
apache=$drive_c/tooltipbench/Extensions/Apache2.4.39
sed -i 's/^Listen 80\r$/Listen 8080\r/' "$apache/conf/httpd.conf"
for _ in $(seq 2000); do
  printf '[Sun Dec 13 04:32:08.123456 2026] [mpm_winnt:notice] [pid 1234:tid 560] AH00455: Apache/2.4.39 (Win64) configured -- resuming normal operations\r\n'
done >"$apache/logs/error.log"
printf '(OS 10048)Only one usage of each socket address (protocol/network address/port) is normally permitted.  : AH00072: make_sock: could not bind to address 0.0.0.0:8080\r\nAH00451: no listening sockets available, shutting down\r\nAH00015: Unable to open logs\r\n' >>"$apache/logs/error.log"

echo "=== the Apache box's tooltip worked out / a fixed tooltip ($preset, $rounds rounds)"
"$root/tools/wine-run" "$build/bench/tooltip_bench.exe" 'C:\tooltipbench' "$rounds" | tr -d '\r'
