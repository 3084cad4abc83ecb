#!/usr/bin/env bash
# Runs the whole-night report on the sample PHD2 guide log and writes its two graphs into
# docs/screenshots/report/ (no display needed). Build folder: $VELMORA_BUILD_DIR, default build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VELMORA_BUILD_DIR:-build}"

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j2 --target velmora
"$build/velmora" --report tracking/links/tests/data/phd2-guidelog-sample.txt --out docs/screenshots/report
