#!/usr/bin/env bash
# The x86_64 release zip as a user gets it: unpacked, its checksums right,
# its programs run under Wine in a session of their own. The window opens,
# its status monitor runs, and it closes with exit code 0; vemtra-svc
# reports the zip's version and lists the prefix's services; vemtra-ctl
# reports the version and finds no bundle.
#   release_zip_test.sh ZIP UIDRIVER_EXE
# UIDRIVER_EXE: vemtra-uidriver.exe of the win64 build, which finds the
# window and closes it. Prints one line per check; exits non-zero when one
# fails.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 ZIP UIDRIVER_EXE" >&2; exit 2; }
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
driver=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vemtra-release-zip.XXXXXX")
session=$work/session
desktop=vemtra-release-zip
failures=0
passes=0

check() {  # check DESCRIPTION COMMAND...: runs the command, reports
  if "${@:2}"; then
    echo "ok: $1"
    passes=$((passes + 1))
  else
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}

cleanup() {
  "$root/tools/wine-session" stop "$session" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

name=$(basename "$zip" .zip)
version=${name#vemtra-autostart-}
version=${version%-win64}
unzip -q "$zip" -d "$work/unpacked" || { echo "FAILED: unzip $zip"; exit 1; }
folder=$work/unpacked/$name
check "the zip holds one folder named like the zip" test -d "$folder"
check "SHA256SUMS matches the unpacked files" bash -c "cd '$folder' && sha256sum --quiet -c SHA256SUMS"
check "README.txt is UTF-8 with a byte order mark and CRLF line ends" \
  bash -c "head -c 3 '$folder/README.txt' | cmp -s - <(printf '\xEF\xBB\xBF') &&
           ! grep -qv $'\r\$' '$folder/README.txt' && iconv -f UTF-8 -t UTF-8 '$folder/README.txt' >/dev/null"

"$root/tools/wine-session" start "$session" || { echo "FAILED: no Wine session"; exit 1; }
export VEMTRA_WINE_SESSION=$session
run() { "$root/tools/wine-run" "$@"; }

run "$folder/vemtra-svc.exe" --version >"$work/version.out" 2>&1
check "vemtra-svc --version prints $version" grep -qx "vemtra-svc $version" <(tr -d '\r' <"$work/version.out")

run "$folder/vemtra-svc.exe" list --all >"$work/list.out" 2>"$work/list.err"
list_status=$?
check "vemtra-svc list --all exits 0" test "$list_status" -eq 0
# A fresh prefix has Wine's own Win32 services (16 of them in Wine 8): a
# header, one line each, and the count.
lines=$(wc -l <"$work/list.out")
listed=$(tail -n 1 "$work/list.out" | iconv -f GBK -t UTF-8 | sed -n 's/^共 \([0-9]*\) 个服务\r\?$/\1/p')
header=$(head -n 1 "$work/list.out" | iconv -f GBK -t UTF-8 | cut -d' ' -f1)
check "vemtra-svc list --all lists the services (${listed:-no count}, ${lines} lines)" \
  test "${listed:-0}" -ge 10 -a "$lines" -eq "$((${listed:-0} + 2))" -a "$header" = 服务名

run "$folder/vemtra-ctl.exe" --version >"$work/ctl-version.out" 2>&1
check "vemtra-ctl --version prints $version" grep -qx "vemtra-ctl $version" <(tr -d '\r' <"$work/ctl-version.out")
run "$folder/vemtra-ctl.exe" status >"$work/status.out" 2>&1
status_code=$?
check "vemtra-ctl status finds no bundle in a fresh prefix and exits 1 ($status_code)" \
  bash -c "test $status_code -eq 1 && iconv -f GBK -t UTF-8 '$work/status.out' | grep -q '^Vemtra目录  没有找到'"

run explorer "/desktop=$desktop,800x600" "$folder/vemtra-autostart.exe" >"$work/window.log" 2>&1 &
desktop_pid=$!
drive() { run "$driver" --desktop "$desktop" --timeout 30000 "$@"; }
# The window with its controls first; the status monitor's first tick
# (one second in) finds no service.
window_listed() { drive list >"$work/window.list"; }
# The driver may find the window before it has made its controls.
monitor_ran() {
  for _ in 1 2 3 4 5; do
    drive wait 透明标签1 text 服务已卸载 && return 0
    sleep 1
  done
  return 1
}
check "the window opens" window_listed
check "its status monitor runs" monitor_ran
drive close >"$work/close.out" 2>&1
check "the window closes with exit code 0 ($(tr -d '\r\n' <"$work/close.out"))" grep -qx 'exitCode=0' <(tr -d '\r' <"$work/close.out")
wait "$desktop_pid" 2>/dev/null

echo "release zip: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
