#!/usr/bin/env bash
# Installs what Velmora needs to build and run on Debian 12 (with --tests: and to run the
# native tests; with --all: every test), then configures and builds build/.
# Packages already present are not touched; apt-get runs only when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and running need.
packages=(
  build-essential cmake ninja-build pkg-config ccache python3
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libgl-dev
  libgtest-dev qt6-charts-dev libqt6opengl6-dev libxcb1-dev
  fonts-liberation fonts-urw-base35 fonts-dejavu-core
  # The manual page is made from --help at build time.
  help2man
)
# What the native test suite needs besides.
test_packages=(
  # A virtual display, a sound server with a null sink, image tools.
  xvfb xauth xdotool openbox imagemagick x11-utils pulseaudio pulseaudio-utils sox espeak-ng
  # Desktop notifications: a private session bus for their test.
  dbus-daemon
  # The readouts' accessibility test: the accessibility bus a screen reader listens on.
  at-spi2-core
  # The live page's browser test loads the page in a real headless browser.
  chromium
)
# What the full run (scripts/test.sh --all) needs on top: the fuzz targets (clang with libFuzzer
# and the sanitizer runtimes), the Windows build under Wine, the installing and packaging checks.
all_packages=(
  # clang's sanitizer runtimes follow its version: scripts/fuzz.sh installs them.
  clang
  g++-mingw-w64-x86-64-posix wine64 qt6-base-dev-tools nsis xz-utils
  dpkg-dev file desktop-file-utils appstream lintian
)
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  --all) packages+=("${test_packages[@]}" "${all_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/setup-debian.sh [--tests|--all]" >&2; exit 2 ;;
esac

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
