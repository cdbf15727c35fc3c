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
cmake --build build-windows -j2 --target quartalo quartalo-msi quartalo-scan quartalo-make-sample \
  quartalo-test-programs >/dev/null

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

failures=0
negate() { ! "$@" >/dev/null; }
check() {  # check LABEL COMMAND...: one line per check, counted when it fails
  local label=$1
  shift
  if "$@"; then
    echo "ok         $label"
  else
    echo "FAILED     $label"
    failures=$((failures + 1))
  fi
}

# The window needs the WebView2 runtime, which Wine lacks: this is the road
# of a Windows without it. The program must end at once, say why on standard
# error, and leave no process and no folder behind. Standard error is
# captured here, so no message box is shown (the program shows one only when
# it has no standard error at all, as when started from the Start menu).
echo "== quartalo.exe without the WebView2 runtime"
program="$work/program"
mkdir -p "$program"
cp build-windows/quartalo.exe build-windows/WebView2Loader.dll build-windows/e_sqlite3.dll "$program/"
storage="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/com.nembra.quartalo"
run_program() {
  local status=0 start=$SECONDS
  timeout 60 "$wine" "$program/quartalo.exe" >"$work/program.out" 2>"$work/program.err" </dev/null || status=$?
  tr -d '\r' <"$work/program.err" >"$work/program.text"
  echo "exit $status after $((SECONDS - start)) s: $(cat "$work/program.text")"
  program_status=$status
}
run_program
check "ends with a failure status, not by the time limit" test "$program_status" -ne 0 -a "$program_status" -ne 124
check "says why on standard error" test "$(cat "$work/program.text")" = \
  "erreur au démarrage de Quartalo: le runtime Microsoft Edge WebView2 n'est pas installé (0x80070002)"
check "writes nothing on standard output" test ! -s "$work/program.out"
check "leaves no process" negate pgrep -f "$program/quartalo.exe"
check "leaves no storage folder" test ! -e "$storage"
rm "$program/WebView2Loader.dll"
run_program
check "without its loader: says it is missing" \
  grep -q "^erreur au démarrage de Quartalo: WebView2Loader.dll est introuvable à côté de quartalo.exe (" \
  "$work/program.text"
check "without its loader: ends with a failure status" test "$program_status" -ne 0 -a "$program_status" -ne 124

echo "== quartalo.exe's resources"
exe=build-windows/quartalo.exe
check "windowed program (GUI subsystem)" bash -c "x86_64-w64-mingw32-objdump -p $exe | grep -q 'Subsystem.*(Windows GUI)'"
version_string_is() { grep -A1 -xF "$1" "$work/version.txt" | tail -n 1 | grep -qxF "$2"; }
wrestool -x --raw -t 16 "$exe" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n' | grep -v '^$' >"$work/version.txt"
for entry in "CompanyName Nembra" "ProductName Quartalo" "FileDescription Quartalo" \
             "OriginalFilename quartalo.exe" "ProductVersion $(sed -n 's/^project(Quartalo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"; do
  check "version string ${entry% *} = ${entry#* }" version_string_is "${entry% *}" "${entry#* }"
done
mkdir -p "$work/icons"
wrestool -x -t 14 -o "$work/icons" "$exe"
check "icon group of 16, 32, 48, 64, 128 and 256 pixels" test \
  "$(icotool -l "$work"/icons/*.ico | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')" = "16 32 48 64 128 256 "
wrestool -x --raw -t 24 "$exe" >"$work/manifest.xml"
for entry in "PerMonitorV2</dpiAwareness>" "<longPathAware" ">true</longPathAware>" "UTF-8</activeCodePage>" \
             'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'level="asInvoker"'; do
  check "manifest holds $entry" grep -qF "$entry" "$work/manifest.xml"
done

echo "== the installer"
msi=$(ls build-windows/Quartalo-*.msi)
check "installs quartalo.exe, the loader and SQLite" bash -c "msiinfo export '$msi' File | cut -f3 | grep -qx quartalo.exe &&
  msiinfo export '$msi' File | cut -f3 | grep -qx WebView2Loader.dll &&
  msiinfo export '$msi' File | cut -f3 | grep -qx e_sqlite3.dll"
check "into the user's programs folder" bash -c "msiinfo export '$msi' Directory | grep -qP '^UserPrograms\tLocalAppDataFolder\tPrograms'"
check "with a Start-menu shortcut" bash -c "msiinfo export '$msi' Shortcut | grep -qP '^QuartaloShortcut\tProgramMenuFolder\tQuartalo\t'"
check "and an upgrade code that replaces older versions" bash -c "msiinfo export '$msi' Upgrade | grep -q WIX_UPGRADE_DETECTED"
check "needing no administrator (per-user)" bash -c "! msiinfo export '$msi' Property | grep -q '^ALLUSERS'"
programs="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Quartalo"
shortcut="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quartalo.lnk"
uninstall_entry() {
  for hive in HKCU HKLM; do
    "$wine" reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null
  done | tr -d '\r' | grep -q 'DisplayName.*REG_SZ.*Quartalo$'
}
"$wine" msiexec /i "$msi" /qn
check "msiexec /i puts quartalo.exe in place" test -f "$programs/quartalo.exe" -a -f "$programs/WebView2Loader.dll" \
  -a -f "$programs/e_sqlite3.dll"
check "  with its shortcut" test -f "$shortcut"
check "  and its uninstall entry" uninstall_entry
check "  the installed program is the one built" cmp -s "$programs/quartalo.exe" "$exe"
# Run where it was installed, it finds every library it needs there and
# goes as far as looking for the WebView2 runtime.
installed_start() {
  timeout 60 "$wine" "$programs/quartalo.exe" >/dev/null 2>"$work/installed.err" </dev/null || true
  tr -d '\r' <"$work/installed.err" >"$work/installed.text"
  grep -q "^erreur au démarrage de Quartalo: le runtime Microsoft Edge WebView2 n'est pas installé" "$work/installed.text"
}
check "  and starts from there, as far as the runtime" installed_start
"$wine" msiexec /x "$msi" /qn
check "msiexec /x removes the program" test ! -e "$programs"
check "  and the shortcut" test ! -e "$shortcut"
check "  and the uninstall entry" negate uninstall_entry

# One folder through both scans: exit status, standard output and standard
# error must be the same bytes. The folder's own path is the only thing the
# two systems may write differently, so it is replaced in both.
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
checks_failed=$failures
failures=0
compare_scan samples/demo "samples/demo"

QUARTALO_KEEP_DAMAGED_FOLDERS="$work/damaged" build-asan/tests/pcpaie/quartalo_pcpaie_tests \
  --gtest_filter=DamagedFolder.ScanEndsOrFailsWithTheReadersText >/dev/null
for folder in $(ls -d "$work"/damaged/* | sort -V); do
  compare_scan "$folder" "damaged folder $(basename "$folder")"
done

if [ "$failures" -ne 0 ] || [ "$checks_failed" -ne 0 ]; then
  [ "$checks_failed" -ne 0 ] && echo "$checks_failed check(s) of quartalo.exe and its installer failed" >&2
  [ "$failures" -ne 0 ] && echo "$failures folder(s) scanned differently on Windows" >&2
  exit 1
fi
