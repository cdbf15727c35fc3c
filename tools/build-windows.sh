#!/usr/bin/env bash
# Cross-builds the back end for 64-bit Windows into build-windows/: the scan
# tool quartalo-scan.exe and the back end's GoogleTest suites, with a static
# runtime so that each .exe runs on a bare Windows. The window is not built.
#   bash tools/build-windows.sh [extra cmake arguments]
# Run the suites under Wine with: ctest --test-dir build-windows
set -euo pipefail
cd "$(dirname "$0")/.."
# -O2 as in the Linux build; at -O3 GCC 12 reports a false -Wrestrict inside std::string.
cmake -S . -B build-windows \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQUARTALO_BUILD_SHELL=OFF \
  -DQUARTALO_GTEST_SOURCE_DIR=/usr/src/googletest \
  -Dnlohmann_json_DIR="$PWD/cmake/windows-packages" \
  "$@"

cmake --build build-windows -j2 --target quartalo-scan quartalo-make-sample quartalo-test-programs
