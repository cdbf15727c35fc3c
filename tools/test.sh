#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export GSETTINGS_BACKEND=memory
# Each stage says how long the run has taken so far.
stage() { echo "== $1 (at $SECONDS s)"; }

bash tools/install-deps.sh
# The release tree: the program, the scan tool and the sample generator, as
# tools/start.sh builds them; no test suite is built here.
stage "Release build"
bash tools/build.sh

# The unit suites are built once, in the clang tree of the sanitizers and the
# fuzz targets (tools/build-asan.sh), and run there.
stage "C++ build under ASan/UBSan"
bash tools/build-asan.sh

stage "C++ tests under ASan/UBSan"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# The release tree holds the tests of the real window only.
stage "Window tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

stage "C++ style"
bash tools/check-style.sh build

# Every fuzz target briefly on its seeds (already built above).
stage "Fuzz targets"
bash fuzz/run.sh 15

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
