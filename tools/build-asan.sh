#!/usr/bin/env bash
# Configures and builds build-asan/, the one clang tree for checking the back
# end: the unit suites and the libFuzzer targets, all under AddressSanitizer
# and UndefinedBehaviorSanitizer. -O1 with line tables only: what the
# sanitizers need for readable reports, and quick to build. The window is not
# built here (the release tree's window tests cover it).
#   bash tools/build-asan.sh [TARGET...]     (default: everything in the tree)
# Then: ctest --test-dir build-asan; bash fuzz/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUARTALO_SANITIZE=ON -DQUARTALO_FUZZ=ON -DQUARTALO_BUILD_TESTS=ON -DQUARTALO_BUILD_SHELL=OFF >/dev/null
if (($#)); then
  cmake --build build-asan -j"$(nproc)" --target "$@"
else
  cmake --build build-asan -j"$(nproc)"
fi
