#!/usr/bin/env bash
# Size of each shipped program of a release build against the minimal window
# program (bench/minimal_window.cpp: -Os, static runtime, stripped) built in
# the same run, as ratios, with the biggest contributors of each program's
# link map (bench/link_map_top.py). No absolute thresholds. The shipped
# programs are optimised whole at link time, so their maps show the layers'
# code as one contributor; the libraries' own objects show each layer's part
# (the toolchain's size on build/<preset>/src/lib*.a).
#   bench/run_size_bench.sh [PRESET...]     (default: win32 win64-release)
# VEMTRA_SIZE_TOP sets the number of contributors shown (8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(win32 win64-release)
top=${VEMTRA_SIZE_TOP:-8}

for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target release_programs minimal_window -j 2 >/dev/null
  build=$root/build/$preset
  baseline=$(stat -c %s "$build/bench/minimal_window.exe")
  echo "=== $preset: stripped sizes against the minimal window program ($baseline bytes)"
  while read -r program; do
    size=$(stat -c %s "$build/release/$program")
    awk -v p="$program" -v s="$size" -v b="$baseline" \
      'BEGIN { printf "  %-22s %8d bytes  %6.1f KB  %5.2fx the minimal window\n", p, s, s / 1024, s / b }'
  done <"$build/release/programs.txt"
  while read -r program; do
    echo "--- $program: link map"
    python3 "$root/bench/link_map_top.py" "$build/link-maps/${program%.exe}.map" "$top"
  done <"$build/release/programs.txt"
done
