#!/usr/bin/env bash
# The Windows build under Wine: the back end's suites, then the scan tool
# against the Linux one, byte for byte, on the sample folder and on every
# folder of the damaged-folder table. Needs build/ (tools/build.sh) and
# build-windows/ (tools/build-windows.sh); what they hold is brought up to
# date first. Wine runs headless, in a prefix of its own that is removed at
# the end. tools/test.sh runs this after tools/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

for tree in build build-windows; do
  if [ ! -f "$tree/CMakeCache.txt" ]; then
    echo "$tree/ is missing: run tools/build.sh and tools/build-windows.sh first" >&2
    exit 1
  fi
done
# Never a stale program: both builds are brought up to date (quick when they are).
cmake --build build -j2 --target quartalo-scan >/dev/null
# The damaged folders come from the unit suite, built in the sanitizer tree.
bash tools/build-asan.sh quartalo_pcpaie_tests >/dev/null
cmake --build build-windows -j2 --target quartalo-scan quartalo-make-sample quartalo-test-programs >/dev/null

wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ]; then
  echo "Wine is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quartalo-wine-XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them would wait.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start=$SECONDS
wineboot --init >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

# The tests labelled heavy (see tests/CMakeLists.txt) take minutes under
# emulation for reasons of Wine's own; they run natively and under the
# sanitizers in tools/test.sh.
echo "== Windows suites under Wine"
start=$SECONDS
ctest --test-dir build-windows --output-on-failure -j2 -LE heavy
echo "Windows suites under Wine: $((SECONDS - start)) s"

# One folder through both scans: exit status, standard output and standard
# error must be the same bytes. The folder's own path is the only thing the
# two systems may write differently, so it is replaced in both.
failures=0
compare_scan() {
  local folder=$1 label=$2
  local linux="$work/linux" windows="$work/windows"
  local linux_status=0 windows_status=0
  build/quartalo-scan "$folder" >"$linux.out" 2>"$linux.err" || linux_status=$?
  "$wine" build-windows/quartalo-scan.exe "$folder" >"$windows.out" 2>"$windows.err" || windows_status=$?
  for side in "$linux" "$windows"; do
    F="$folder" perl -pi -e 's/\Q$ENV{F}\E/<folder>/g' "$side.err"
  done
  if [ "$linux_status" != "$windows_status" ] || ! cmp -s "$linux.out" "$windows.out" ||
     ! cmp -s "$linux.err" "$windows.err"; then
    echo "DIFFERENT  $label: exit $linux_status on Linux, $windows_status on Windows"
    diff <(cat "$linux.err") <(cat "$windows.err") || true
    cmp "$linux.out" "$windows.out" || true
    failures=$((failures + 1))
  else
    echo "same       $label (exit $linux_status, $(wc -c <"$linux.out") bytes of JSON)"
  fi
}

echo "== quartalo-scan.exe against build/quartalo-scan"
compare_scan samples/demo "samples/demo"

QUARTALO_KEEP_DAMAGED_FOLDERS="$work/damaged" build-asan/tests/pcpaie/quartalo_pcpaie_tests \
  --gtest_filter=DamagedFolder.ScanEndsOrFailsWithTheReadersText >/dev/null
for folder in $(ls -d "$work"/damaged/* | sort -V); do
  compare_scan "$folder" "damaged folder $(basename "$folder")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures folder(s) scanned differently on Windows" >&2
  exit 1
fi
