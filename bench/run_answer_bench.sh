#!/usr/bin/env bash
# How long the window (vemtra-autostart.exe) takes to answer while its
# slowest tooltip is worked out, against the same window and control once
# the tooltip's lines are worked out (a second hover shows them without
# work: a fixed tooltip), and against the minimal window with a tooltip of
# fixed text (bench/minimal_window.cpp, built as minimal_window_tooltip),
# all under Wine in a session of its own, each run in a Wine virtual
# desktop of its own (bench/answer_bench.cpp). The slowest tooltip is the
# Apache box's when Apache's service failed to start and nothing else
# explains it: the tooltip then runs Apache's own check (httpd -t), bounded
# at 8 s, which here never ends by itself (the fake httpd's check-hang
# switch). The bundle is the fixture's at C:\vemtra_pro, one of the roots
# the window finds by itself; its Apache service is installed and started
# once with the start-fails switch, so that the failure is on record.
# Prints, for each program, the longest and the 99th-percentile answer to
# WM_NULL, hover to shown and hover to the tooltip's lines, their ratios
# with the target, and whether the window ended and left an httpd.exe
# behind when closed after the measurement and when closed while the check
# still runs; no thresholds.
#   bench/run_answer_bench.sh [PRESET]     (default: win64-release; win32
#                                          runs under emulated 32-bit Wine)
# VEMTRA_BENCH_ROUNDS sets the runs of each program (5), VEMTRA_BENCH_SECONDS
# how long each run measures (12: the whole check and the lines that follow
# it), VEMTRA_BENCH_CLOSE_SECONDS how long the run closed during the check
# measures (5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-win64-release}
rounds=${VEMTRA_BENCH_ROUNDS:-5}
seconds=${VEMTRA_BENCH_SECONDS:-12}
close_seconds=${VEMTRA_BENCH_CLOSE_SECONDS:-5}
case $preset in
  win32) arch=win32 run=$root/tools/wine32-run ;;
  *) arch=win64 run=$root/tools/wine-run ;;
esac

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 2 \
  --target vemtra-autostart minimal_window_tooltip answer_bench vemtra_bundle_programs >/dev/null
build=$root/build/$preset
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
tool=$build/src/programs/vemtra-autostart.exe
baseline=$build/bench/minimal_window_tooltip.exe

# Inside the build tree: a 32-bit session and its results must be where the
# i386 root sees them.
session=$build/bench/answer-session
results=$build/bench/answer-results
export VEMTRA_WINE_SESSION=$session
cleanup() { "$root/tools/wine-session" stop "$session"; }
"$root/tools/wine-session" start "$session" "$arch"
trap cleanup EXIT
rm -rf "$results"
mkdir -p "$results"

# Apache's service fails to start, with nothing in the bundle to say why.
"$run" "$build/tests/bundle-programs/vemtra-make-bundle.exe" 'C:\vemtra_pro' from8
httpd=$session/prefix/drive_c/vemtra_pro/Extensions/Apache2.4.39/bin/httpd.exe
printf 'start-fails=1\r\n' >"${httpd%.exe}.faults"
"$run" 'C:\vemtra_pro\Extensions\Apache2.4.39\bin\httpd.exe' -k install
"$run" sc start Apache2.4 >/dev/null 2>&1 || true
echo "=== Apache's service after its failed start"
"$run" sc query Apache2.4 | tr -d '\r' | grep -E 'STATE|EXIT_CODE'
printf 'start-fails=1\r\ncheck-hang=1\r\n' >"${httpd%.exe}.faults"

# One run of answer_bench: PROGRAM CONTROL SECONDS NAME [again]; its line
# of facts in $results/NAME.txt.
measure() {
  local result=$results/$4.txt
  # The virtual desktop ends once the run's last window has closed.
  "$run" explorer "/desktop=vemtra-answer-$4,800x600" "$build/bench/answer_bench.exe" "$(windows_path "$1")" "$2" \
    "$3" "$(windows_path "$result")" ${5:-} >"$results/$4.log" 2>&1 || true
  for _ in $(seq 300); do
    [ -s "$result" ] && break
    sleep 1
  done
  [ -s "$result" ] || { echo "no result from answer_bench ($4)" >&2; cat "$results/$4.log" >&2; exit 1; }
}

# The baseline is the same window and box once its tooltip's lines are
# worked out (the second hover shows them without work); the minimal window
# with a fixed tooltip is the floor of any window under this Wine.
for round in $(seq "$rounds"); do
  measure "$tool" 'Apache状态' "$seconds" "tool-$round"
  measure "$tool" 'Apache状态' "$seconds" "fixed-$round" again
  measure "$baseline" 'Apache' "$seconds" "minimal-$round"
done
measure "$tool" 'Apache状态' "$close_seconds" closed-during-check

# The facts of every run, then each program's summary and the ratios.
echo "=== answers to WM_NULL every 16 ms for $seconds s from the hover, $rounds runs each ($preset, ms)"
for file in "$results"/tool-*.txt "$results"/fixed-*.txt "$results"/minimal-*.txt "$results"/closed-during-check.txt; do
  printf '%-24s %s\n' "$(basename "$file" .txt)" "$(tr -d '\r' <"$file")"
done
summary=$(
  for file in "$results"/tool-*.txt "$results"/fixed-*.txt "$results"/minimal-*.txt; do
    name=$(basename "$file" .txt)
    printf '%s %s\n' "${name%-*}" "$(tr -d '\r' <"$file")"
  done | awk -v rounds="$rounds" '
    function value(key,   i, pair) {
      for (i = 2; i <= NF; i++) { split($i, pair, "="); if (pair[1] == key) return pair[2] }
      return ""
    }
    function median(list,   n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return v[int((n + 1) / 2)]
    }
    {
      p = $1
      if (value("max") > max[p]) max[p] = value("max")
      p99[p] = p99[p] " " value("p99")
      shown[p] = shown[p] " " value("shown")
      lines[p] = lines[p] " " value("lines")
      unanswered[p] += value("unanswered")
      left[p] += value("checks_left")
      if (value("ended") != "yes") notEnded[p]++
    }
    END {
      names["tool"] = "vemtra-autostart, Apache box (worked out, with httpd -t)"
      names["fixed"] = "vemtra-autostart, Apache box again (its lines already worked out)"
      names["minimal"] = "minimal window, fixed tooltip"
      split("tool fixed minimal", order, " ")
      for (i = 1; i <= 3; i++) {
        p = order[i]
        printf "%s:\n", names[p]
        printf "  longest answer %.1f, 99th percentile (median of runs) %.1f, unanswered in 10 s: %d\n", max[p], median(p99[p]), unanswered[p]
        printf "  hover to shown (median) %.0f, hover to its lines (median) %.0f\n", median(shown[p]), median(lines[p])
        printf "  after the close: window ended in %d of the runs, httpd.exe left behind: %d\n", rounds - notEnded[p], left[p]
      }
      printf "longest answer, worked out / fixed: %.2fx   (target: <= 1.5x)\n", max["tool"] / max["fixed"]
      printf "99th percentile, worked out / fixed: %.2fx\n", median(p99["tool"]) / median(p99["fixed"])
      printf "longest answer, worked out / minimal window: %.2fx\n", max["tool"] / max["minimal"]
    }'
)
echo "$summary"
closed=$(tr -d '\r' <"$results/closed-during-check.txt")
fact() { printf '%s\n' "$closed" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
echo "closed $close_seconds s after the hover: httpd.exe running then: $(fact checks_at_close), left behind: $(fact checks_left), window ended: $(fact ended) (in $(fact close) ms)"
