#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quartalo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
if [ -x build/quartalo ]; then
  exec build/quartalo
else
  # Until the window exists, show what the scan of the sample folder gives.
  exec build/quartalo-scan samples/demo
fi
