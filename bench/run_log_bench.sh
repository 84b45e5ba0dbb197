#!/usr/bin/env bash
# The diagnosis (what vemtra-ctl doctor does) of a bundle whose servers'
# error logs are 1 GB each, against the same bundle with empty logs, from a
# release build under Wine in a session of its own (bench/log_bench.cpp):
# both bundles laid out by the fixture, no service registered, so that both
# servers' logs are read. Prints the medians and their ratio; no
# thresholds. The large logs are sparse files with real log lines at their
# end, as a grown log's tail is.
#   bench/run_log_bench.sh [PRESET]     (default: win64-release)
# VEMTRA_BENCH_ROUNDS sets the rounds (25); VEMTRA_LOG_BENCH_BYTES the
# size of a large log (1 GiB).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-win64-release}
rounds=${VEMTRA_BENCH_ROUNDS:-25}
bytes=${VEMTRA_LOG_BENCH_BYTES:-1073741824}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 2 --target log_bench vemtra_bundle_programs >/dev/null
build=$root/build/$preset

session=$build/bench/log-session
export VEMTRA_WINE_SESSION=$session
cleanup() { "$root/tools/wine-session" stop "$session"; }
"$root/tools/wine-session" start "$session"
trap cleanup EXIT
drive_c=$session/prefix/drive_c

for bundle in empty large; do
  "$root/tools/wine-run" "$build/tests/bundle-programs/vemtra-make-bundle.exe" "C:\\logbench-$bundle" from8
done

# A large log: a sparse file whose last 300 KB are real lines of the server.
large_log() {
  local file=$1 line=$2
  mkdir -p "$(dirname "$file")"
  local tail
  tail=$(mktemp)
  for _ in $(seq 3000); do printf '%s\r\n' "$line"; done >"$tail"
  truncate -s $((bytes - $(stat -c %s "$tail"))) "$file"
  cat "$tail" >>"$file"
  rm -f "$tail"
}
for bundle in empty large; do
  apache_log=$drive_c/logbench-$bundle/Extensions/Apache2.4.39/logs/error.log
  mysql_log=$drive_c/logbench-$bundle/Extensions/mysql5.7.26/mysql_error.log
  if [ "$bundle" = empty ]; then
    mkdir -p "$(dirname "$apache_log")" && : >"$apache_log" && : >"$mysql_log"
  else
    large_log "$apache_log" "[Sun Dec 13 04:32:08.123456 2026] [mpm_winnt:notice] [pid 1234:tid 560] AH00455: Apache/2.4.39 (Win64) configured -- resuming normal operations"
    large_log "$mysql_log" "2026-12-13T04:32:08.123456Z 0 [Note] mysqld: ready for connections."
  fi
done
ls -l "$drive_c"/logbench-large/Extensions/Apache2.4.39/logs/error.log "$drive_c"/logbench-large/Extensions/mysql5.7.26/mysql_error.log

echo "=== doctor's diagnosis with 1 GB error logs / with empty ones ($preset, $rounds rounds)"
"$root/tools/wine-run" "$build/bench/log_bench.exe" 'C:\logbench-empty' 'C:\logbench-large' "$rounds" | tr -d '\r'
rm -rf "$drive_c/logbench-empty" "$drive_c/logbench-large"
