#!/usr/bin/env bash
# Runs the start-up benchmark on a bare virtual display (no window manager), after the build.
set -euo pipefail
cd "$(dirname "$0")/../build"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb ./velmora_bench_startup ./velmora ./velmora_bench_minimal_dialog "${1:-15}"
