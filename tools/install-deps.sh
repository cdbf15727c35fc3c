#!/usr/bin/env bash
# Installs what this machine lacks to build, run and test Quartalo on Debian 12.
# Safe to run again: it only installs missing packages, then `npm ci` in ui/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbrotli-dev brotli
  libwebkit2gtk-4.1-dev bubblewrap xdg-dbus-proxy
  xvfb xauth webkit2gtk-driver chromium
  clang libfuzzer-14-dev libclang-rt-14-dev clang-format clang-tidy
  imagemagick x11-utils xdotool
  poppler-utils
  nlohmann-json3-dev libsqlite3-dev
  mingw-w64 wine64
  msitools wixl icoutils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The image's Node.js may come with its own npm; only ask Debian when neither is there.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The page's packages, exactly as locked. Skipped when already in place.
if [ ! -f ui/node_modules/.package-lock.json ] || ! cmp -s ui/package-lock.json ui/node_modules/.quartalo-lock; then
  (cd ui && npm ci --no-audit --no-fund && cp package-lock.json node_modules/.quartalo-lock)
fi
