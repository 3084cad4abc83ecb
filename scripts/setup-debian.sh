#!/usr/bin/env bash
# Installs what Velmora needs to build, run and test on Debian 12, then configures build/.
# Packages already present are not touched; apt-get runs only when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config ccache python3
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libgl-dev
  libgtest-dev qt6-charts-dev libqt6opengl6-dev libxcb1-dev
  # The fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
  fonts-liberation fonts-urw-base35 fonts-dejavu-core
  # Tests and screenshots: a virtual display, a sound server with a null sink, image tools.
  xvfb xauth xdotool openbox imagemagick x11-utils pulseaudio pulseaudio-utils sox espeak-ng
  # Desktop notifications: a private session bus for their test.
  dbus-daemon
  # The readouts' accessibility test: the accessibility bus a screen reader listens on.
  at-spi2-core
  # The Windows build of the core and the Windows link (scripts/build-windows.sh), tested under Wine.
  g++-mingw-w64-x86-64-posix wine64
  # Installing and packaging: the manual page, the Debian package and its checks.
  help2man dpkg-dev file desktop-file-utils appstream lintian
  # The live page's browser test loads the page in a real headless browser.
  chromium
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

# ccache keeps rebuilds fast; paths below the checkout are hashed relative to it, so every
# checkout of the project shares the same cache.
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  ${VELMORA_WARNINGS_AS_ERRORS:+-DVELMORA_WARNINGS_AS_ERRORS="$VELMORA_WARNINGS_AS_ERRORS"}
cmake --build build -j"$(nproc)"
