#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test (the Windows
# build's under Wine first), then each fuzz target briefly.
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests build as CI does: a compiler warning fails the build.
VELMORA_WARNINGS_AS_ERRORS=ON scripts/setup-debian.sh
# The core and the Windows link, cross-built and run under Wine; the fixture in their ctest
# stops Wine's server at the end, so nothing is left running.
VELMORA_WARNINGS_AS_ERRORS=ON scripts/build-windows.sh
wineprefix="$PWD/build-win/wineprefix"
trap 'WINEPREFIX="$wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
(cd build-win && ctest --output-on-failure -j2)
(cd build && ctest --output-on-failure -j2 "$@")
# The fuzz targets build in their own clang build and run a few seconds each, so they keep
# building and their seeds keep passing; scripts/fuzz.sh runs them for longer.
scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-3}"
