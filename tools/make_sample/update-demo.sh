#!/usr/bin/env bash
# Rewrites samples/demo with the generator; run after changing make_sample.cpp
# and commit the result together with the change.
#   bash tools/make_sample/update-demo.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" --target quartalo-make-sample
rm -rf samples/demo
"$build/quartalo-make-sample" samples/demo
