#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export GSETTINGS_BACKEND=memory
# Each stage says how long the run has taken so far.
stage() { echo "== $1 (at $SECONDS s)"; }

bash tools/install-deps.sh
bash tools/build.sh

stage "C++ tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

stage "C++ style"
bash tools/check-style.sh build

# ---- Damaged input -------------------------------------------------------
# The C++ tests once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (the window needs no second run), then every fuzz target briefly on its seeds.
stage "C++ tests under ASan/UBSan"
# -O1 with line tables only: what the sanitizers need for readable reports,
# and a good deal quicker to build than the release flags.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUARTALO_SANITIZE=ON -DQUARTALO_BUILD_SHELL=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

stage "Fuzz targets"
bash fuzz/run.sh 15
# ---------------------------------------------------------------------------

# ---- Windows -------------------------------------------------------------
# quartalo.exe, its installer and the back end built with mingw-w64, then
# under Wine: the suites, the program's start without WebView2, its resources,
# an install and uninstall, and the scan tool's output compared with the Linux
# one (tools/test-windows.sh).
stage "Windows build"
windows_start=$SECONDS
bash tools/build-windows.sh >/dev/null
echo "Windows build: $((SECONDS - windows_start)) s"
wine_start=$SECONDS
bash tools/test-windows.sh
echo "Windows run under Wine: $((SECONDS - wine_start)) s"
# ---------------------------------------------------------------------------

stage "Page: type check, format and lint, unit tests"
(cd ui && npx tsc --noEmit && npm run --silent check && npx vitest run)

# The page in Debian's Chromium against its production build; uses build/quartalo-scan
# on samples/demo, so it runs after the C++ build above.
stage "Page: browser tests"
(cd ui && npm run --silent test:browser)
echo "All tests passed in $SECONDS s"
