#!/usr/bin/env bash
# Installs what is missing, builds the program alone, and starts Quartalo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh quartalo
exec build/quartalo
