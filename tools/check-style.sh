#!/usr/bin/env bash
# The C++ house style: every source formatted by .clang-format, and
# clang-tidy (.clang-tidy) silent over src/. Needs build/compile_commands.json
# (tools/build.sh). Exits non-zero on the first file out of style or any finding.
#   bash tools/check-style.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

echo "-- clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The Windows sources need the Windows headers; the cross build checks that
# they compile, with the same warnings as here.
echo "-- clang-tidy over src/"
git ls-files 'src/*.cpp' | grep -v '_win32\.cpp$' |
  xargs -P"$(nproc)" -n2 clang-tidy -p "$build" --quiet 2> >(grep -v ' warnings generated\.$' >&2)
