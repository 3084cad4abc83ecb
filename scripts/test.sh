#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds and runs the tests. Exits non-zero when any test fails,
# and says so in one last line.
#
#   scripts/test.sh [CTEST-OPTIONS]   the native suite (warnings fail the build)
#   scripts/test.sh --all             everything .ci/run checks: the native suite with the
#                                     install and Debian package checks, the Windows core under
#                                     Wine, the whole Windows program and its installer under
#                                     Wine (when Qt for Windows is built, see below), and each
#                                     fuzz target briefly
#
# The whole Windows program needs Qt for Windows, built once into ~/.cache/velmora by
# scripts/build-qt-windows.sh (about an hour on two cores). --all runs that stage when the build
# is there, or when VELMORA_WINDOWS=build asks to build it first; otherwise it says loudly that
# the stage did not run.
set -euo pipefail
cd "$(dirname "$0")/.."

all=false
if [ "${1:-}" = "--all" ]; then
  all=true
  shift
fi

stage="setting up"
untested=""
verdict() {
  local rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "VERDICT: PASSED ($($all && echo "every test$untested" || echo "the native suite"))"
  else
    echo "VERDICT: FAILED while $stage (exit $rc)"
  fi
}
trap verdict EXIT

# The tests build as CI does: a compiler warning fails the build.
export VELMORA_WARNINGS_AS_ERRORS=ON
if $all; then scripts/setup-debian.sh --all; else scripts/setup-debian.sh --tests; fi

stage="running the native suite"
if $all; then
  (cd build && ctest --output-on-failure -j2 "$@")
else
  # The install and package checks build and install the whole program: --all runs them.
  (cd build && ctest --output-on-failure -j2 -LE package "$@")
fi
$all || exit 0

stage="building the Windows core"
scripts/build-windows.sh
stage="running the Windows core's tests under Wine"
(cd build-win && ctest --output-on-failure -j2)

stage="building the Windows program"
if scripts/build-qt-windows.sh --check || [ "${VELMORA_WINDOWS:-}" = build ]; then
  scripts/package-windows.sh
  stage="testing the Windows program under Wine"
  scripts/test-windows.sh
else
  printf '\n%s\n%s\n%s\n\n' \
    "!!! WINDOWS PROGRAM NOT TESTED: Qt for Windows is not built on this machine." \
    "!!! Build it once (about an hour): scripts/build-qt-windows.sh, or run" \
    "!!! VELMORA_WINDOWS=build scripts/test.sh --all" >&2
  untested=" except the Windows program (Qt for Windows not built)"
fi

# The fuzz targets build in their own clang build and run a few seconds each, so they keep
# building and their seeds keep passing; scripts/fuzz.sh runs them for longer. The seed is
# fixed so that a commit's verdict does not hang on luck: exploring is scripts/fuzz.sh's job.
stage="fuzzing"
FUZZ_SEED="${FUZZ_SEED:-1}" scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-3}"
