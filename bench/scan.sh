#!/usr/bin/env bash
# Builds the scan benchmark, makes its two 600,000-record folders if they are
# missing (5000 employees x 10 years x 12 months, outside the repository), and
# times the scan of each beside the time `cat` needs to read its pay table and
# memo file:
#   light: the sample generator's memos (about 510 bytes, 14 item lines each)
#   heavy: memos as long as real payslips (about 880 bytes, 25 item lines each)
#
#   bash bench/scan.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
# QUARTALO_BENCH_FOLDER and QUARTALO_BENCH_HEAVY_FOLDER override the folders
# (defaults /tmp/quartalo-bench-600k and /tmp/quartalo-bench-600k-heavy).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-5}"
light="${QUARTALO_BENCH_FOLDER:-/tmp/quartalo-bench-600k}"
heavy="${QUARTALO_BENCH_HEAVY_FOLDER:-/tmp/quartalo-bench-600k-heavy}"

cmake --build "$build" -j2 --target quartalo-make-sample quartalo-bench-scan
make_folder() {  # FOLDER [GENERATOR OPTIONS...]
  local folder="$1"
  shift
  if [ ! -f "$folder/PAIES.DBT" ]; then
    echo "Writing $folder"
    "$build/quartalo-make-sample" "$folder" --employees 5000 --years 10 "$@"
  fi
}
make_folder "$light"
make_folder "$heavy" --memo-lines 25

# Median wall time of RUNS reads of the two files by cat, after one read
# that brings them into the page cache, as the scan's runs find them.
cat_median() {
  local folder="$1" times=() start end
  cat "$folder/PAIES.DTA" "$folder/PAIES.DBT" >/dev/null
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    cat "$folder/PAIES.DTA" "$folder/PAIES.DBT" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m / 1e6 }'
}

summary=()
for name in light heavy; do
  folder="${!name}"
  echo "== $name folder: $folder ($(du -sh "$folder/PAIES.DBT" | cut -f1) of memos)"
  cat_s=$(cat_median "$folder")
  output=$("$build/quartalo-bench-scan" "$folder" "$runs")
  echo "$output"
  scan_s=$(echo "$output" | awk '/^median per run:/ { print $4 }')
  line=$(awk -v n="$name" -v s="$scan_s" -v c="$cat_s" \
    'BEGIN { printf "%-6s scan %.3f s median, cat %.3f s median: %.1f times cat", n, s, c, s / c }')
  echo "$line"
  summary+=("$line")
done
echo "== summary"
printf '%s\n' "${summary[@]}"
