#!/usr/bin/env bash
# Configures and builds everything into build/ (the page is built by CMake too).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARTALO_BUILD_SHELL=ON "$@"
cmake --build build -j"$(nproc)"
