#!/usr/bin/env bash
# Cross-builds Quartalo for 64-bit Windows into build-windows/: quartalo.exe
# (the window, with WebView2Loader.dll beside it), its per-user installer
# Quartalo-VERSION.msi, the scan tool quartalo-scan.exe and the GoogleTest
# suites, with a static runtime so that each .exe runs on a bare Windows.
#   bash tools/build-windows.sh [extra cmake arguments]
# Run the suites and the checks under Wine with tools/test-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows

# The native SDKs the Windows build compiles against come from NuGet, listed
# with their pinned versions in packaging/windows/sdk.csproj and restored
# into build-windows/nuget (the machine's NuGet cache makes it quick). One
# more package (a native library the back end needs) is one more line there
# and one more -D below pointing into $packages.
packages=$out/nuget/packages
webview2=$packages/microsoft.web.webview2/1.0.2903.40
if [ ! -f "$webview2/build/native/include/WebView2.h" ] ||
   [ "$root/packaging/windows/sdk.csproj" -nt "$out/nuget/restored" ]; then
  echo "Restoring the Windows SDK packages (NuGet)"
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet restore "$root/packaging/windows/sdk.csproj" --packages "$packages" \
    -p:BaseIntermediateOutputPath="$out/nuget/obj/" -p:MSBuildProjectExtensionsPath="$out/nuget/obj/" \
    --verbosity quiet
  touch "$out/nuget/restored"
fi

# The page is embedded by a tool that runs here, built for this machine.
cmake -S cmake/host-tools -B "$out/host" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/host" -j2 --target quartalo-embed >/dev/null
if [ ! -f ui/node_modules/.package-lock.json ]; then
  (cd ui && npm ci --no-audit --no-fund)
fi

# The test tree at -O1: it compiles far faster than -O2, and the suites and
# the scan comparison check behaviour, not speed. A release for users may
# pass -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" (at -O3 GCC 12 reports a
# false -Wrestrict inside std::string).
cmake -S . -B "$out" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DQUARTALO_BUILD_SHELL=ON \
  -DQUARTALO_GTEST_SOURCE_DIR=/usr/src/googletest \
  -Dnlohmann_json_DIR="$root/cmake/windows-packages" \
  -DQUARTALO_WEBVIEW2_DIR="$webview2" \
  -DQUARTALO_HOST_EMBED="$out/host/quartalo-embed" \
  "$@"

cmake --build "$out" -j2 --target quartalo quartalo-msi quartalo-scan quartalo-make-sample quartalo-test-programs
