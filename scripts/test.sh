#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test.
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests build as CI does: a compiler warning fails the build.
VELMORA_WARNINGS_AS_ERRORS=ON scripts/setup-debian.sh
cd build
ctest --output-on-failure -j2 "$@"
