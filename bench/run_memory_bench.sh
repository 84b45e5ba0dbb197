#!/usr/bin/env bash
# Memory of vemtra-autostart.exe while it monitors both services running,
# against the minimal window program with the same manifest running beside
# it, both from a release build, under Wine in a session of its own with the
# fixture bundle (fake Apache and MySQL servers) at C:\vemtra_pro. The tool
# installs and starts both services (its auto-start button); from then on
# both programs are sampled: resident memory and its peak (VmRSS, VmHWM of
# their processes) after 10 s and after the whole run, and the resident
# memory every 30 s to show growth. Prints the values and the ratios; no
# thresholds. At the end the tool removes the services.
# The fake servers bind ports 80 and 3306: the run holds
# /tmp/vemtra-ports.lock, which every run that starts them takes.
#   bench/run_memory_bench.sh [PRESET]     (default: win64-release)
# VEMTRA_MEMORY_MINUTES sets the length of the run (5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-win64-release}
minutes=${VEMTRA_MEMORY_MINUTES:-5}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 2 \
  --target release_programs minimal_window vemtra-uidriver vemtra_bundle_programs >/dev/null
build=$root/build/$preset
tool=$build/release/vemtra-autostart.exe
minimal=$build/bench/minimal_window.exe
driver=$build/tests/driver/vemtra-uidriver.exe

exec 9>/tmp/vemtra-ports.lock
flock 9
# The lock is this script's: the Wine session's server and services, which
# may outlive a failed run, must not inherit it, so every Wine command below
# runs with descriptor 9 closed.

session=$build/bench/memory-session
work=$(mktemp -d)
export VEMTRA_WINE_SESSION=$session
run() { "$root/tools/wine-run" "$@" 9>&-; }
drive() { run "$driver" --timeout 60000 "$@"; }
pids=()
cleanup() {
  drive click 按钮7 >/dev/null 2>&1 && drive msgbox ok >/dev/null 2>&1 &&
    drive wait 透明标签1 text 服务已卸载 >/dev/null 2>&1 || true
  drive close >/dev/null 2>&1 || true
  drive --title "Minimal window" close >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  "$root/tools/wine-session" stop "$session" 9>&-
  rm -rf "$work"
}
"$root/tools/wine-session" start "$session" 9>&-
trap cleanup EXIT

run "$build/tests/bundle-programs/vemtra-make-bundle.exe" 'C:\vemtra_pro' from8

# The Linux process of the Windows program that wine-run (process $1)
# runs: its child, once that is no longer the loader but the program.
program_pid() {
  local child
  for _ in $(seq 100); do
    child=$(pgrep -P "$1" | head -n 1 || true)
    if [ -n "$child" ] && grep -qi '\.exe' "/proc/$child/cmdline" 2>/dev/null &&
      ! grep -q 'wine64' "/proc/$child/comm" 2>/dev/null; then
      echo "$child"
      return
    fi
    sleep 0.1
  done
  echo "no process under $1" >&2
  exit 1
}
# Started directly (not through the shell function run), so that $! is wine-run itself.
"$root/tools/wine-run" "$tool" >"$work/tool.log" 2>&1 9>&- &
pids+=($!)
tool_pid=$(program_pid $!)
"$root/tools/wine-run" "$minimal" >"$work/minimal.log" 2>&1 9>&- &
pids+=($!)
minimal_pid=$(program_pid $!)

drive list >/dev/null
drive click 按钮3
drive wait 透明标签1 text 服务已启动 >/dev/null
echo "=== memory under Wine: vemtra-autostart.exe monitoring both services running / minimal window ($preset)"

kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
report() {
  local label=$1 tool_rss tool_peak minimal_rss minimal_peak
  tool_rss=$(kb "$tool_pid" VmRSS)
  tool_peak=$(kb "$tool_pid" VmHWM)
  minimal_rss=$(kb "$minimal_pid" VmRSS)
  minimal_peak=$(kb "$minimal_pid" VmHWM)
  printf '  %-8s resident %6d KB / %6d KB = %sx   peak %6d KB / %6d KB = %sx\n' "$label" \
    "$tool_rss" "$minimal_rss" "$(ratio "$tool_rss" "$minimal_rss")" \
    "$tool_peak" "$minimal_peak" "$(ratio "$tool_peak" "$minimal_peak")"
  echo "$tool_rss $minimal_rss" >>"$work/samples"
}
sleep 10
report "10 s"
first=$(cut -d' ' -f1 "$work/samples")
elapsed=10
while [ "$elapsed" -lt $((minutes * 60)) ]; do
  step=$((minutes * 60 - elapsed < 30 ? minutes * 60 - elapsed : 30))
  sleep "$step"
  elapsed=$((elapsed + step))
  report "${elapsed} s"
done
drive get 透明标签1 | grep -q 服务已启动 || echo "  (the services were no longer both running at the end)"
last=$(tail -n 1 "$work/samples" | cut -d' ' -f1)
highest=$(cut -d' ' -f1 "$work/samples" | sort -n | tail -n 1)
printf '  growth of the tool from 10 s to %d s: %+d KB (highest sample %d KB)\n' "$elapsed" "$((last - first))" "$highest"
