#!/usr/bin/env bash
# Builds the scan benchmark, makes the 600,000-record folder if it is missing
# (5000 employees x 10 years x 12 months, outside the repository), and runs it.
#   bash bench/scan.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
# QUARTALO_BENCH_FOLDER overrides the folder (default /tmp/quartalo-bench-600k).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-5}"
folder="${QUARTALO_BENCH_FOLDER:-/tmp/quartalo-bench-600k}"

cmake --build "$build" -j2 --target quartalo-make-sample quartalo-bench-scan
if [ ! -f "$folder/PAIES.DBT" ]; then
  echo "Writing $folder"
  time "$build/quartalo-make-sample" "$folder" --employees 5000 --years 10
fi
"$build/quartalo-bench-scan" "$folder" "$runs"
