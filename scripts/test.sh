#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test (the Windows
# build's under Wine first).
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
cd build
ctest --output-on-failure -j2 "$@"
