#!/usr/bin/env bash
# Builds the fuzz targets when needed and runs each one for a bounded time on
# its seed corpus, copied to a scratch folder so that runs never grow the repo.
#
#   fuzz/run.sh [SECONDS-PER-TARGET] [TARGET...]     targets: table values scan bridge
#
# The targets are built in build-asan/ (tools/build-asan.sh), the clang tree
# the unit suites share. Inputs that fail are kept in
# build-asan/findings/TARGET/. Exits non-zero when any target fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(table values scan bridge)
build=build-asan

bash tools/build-asan.sh quartalo-make-sample quartalo-fuzz-seeds \
  $(printf 'quartalo-fuzz-%s ' "${targets[@]}")

work=$(mktemp -d "${TMPDIR:-/tmp}/quartalo-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/quartalo-make-sample" "$work/sample-a" --seed 11 --employees 3 --years 1 >/dev/null
"$build/quartalo-make-sample" "$work/sample-b" --seed 12 --employees 2 --years 2 >/dev/null
"$build/fuzz/quartalo-fuzz-seeds" "$work/seeds" "$work/sample-a" "$work/sample-b"

status=0
for target in "${targets[@]}"; do
  corpus="$work/corpus-$target"
  findings="$PWD/$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp "$work/seeds/$target"/* "$corpus/"
  # -timeout catches an input that hangs, -malloc_limit_mb one that asks for
  # memory beyond any real table's need, -rss_limit_mb a run that keeps growing.
  echo "== fuzz $target: ${seconds}s"
  if "$build/fuzz/quartalo-fuzz-$target" "$corpus" -max_total_time="$seconds" -timeout=10 \
      -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" >"$work/$target.log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$work/$target.log" || true
  else
    status=1
    echo "fuzz $target FAILED; input kept in $findings/"
    grep -E -A30 'ERROR|runtime error|deadly signal' "$work/$target.log" | head -60 || tail -40 "$work/$target.log"
  fi
done
exit $status
