#!/usr/bin/env bash
# Installs what building Velmora for Windows and testing it under Wine need on Debian 12:
# mingw-w64, Qt's host tools (Qt for Windows is built from Debian's source by
# scripts/build-qt-windows.sh), NSIS for the installer, Wine on a virtual display.
set -euo pipefail
packages=(
  cmake ninja-build ccache python3 xz-utils g++-mingw-w64-x86-64-posix qt6-base-dev-tools nsis
  wine64 xvfb xauth xdotool x11-utils imagemagick fonts-liberation fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
