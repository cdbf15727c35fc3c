#!/usr/bin/env bash
# Configures and builds the release tree build/: the program (the page is built
# by CMake too), the scan tool and the sample generator. No test suites and no
# benchmarks: the suites are built once, under the sanitizers, by
# tools/build-asan.sh, and the benchmarks on request
# (cmake --build build --target quartalo-benchmarks).
#   bash tools/build.sh [TARGET...]     (default: all of the above)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARTALO_BUILD_SHELL=ON -DQUARTALO_BUILD_TESTS=OFF
if (($#)); then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
