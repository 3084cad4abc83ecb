#!/usr/bin/env bash
# Cross-builds the Qt-free core and the Windows link with mingw-w64 into build-win/; their tests
# run under Wine (cd build-win && ctest). Packages come from scripts/setup-debian.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVELMORA_CORE_ONLY=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  ${VELMORA_WARNINGS_AS_ERRORS:+-DVELMORA_WARNINGS_AS_ERRORS="$VELMORA_WARNINGS_AS_ERRORS"}
cmake --build build-win -j"$(nproc)"
