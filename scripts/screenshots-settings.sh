#!/usr/bin/env bash
# Shows the Setup dialog on a virtual display and writes its pictures into docs/screenshots/:
# setup-dialog.png (as it opens after start-up) and setup-dialog-locked.png (during a
# recording, pixel scaling locked). Build folder: $VELMORA_BUILD_DIR, default build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VELMORA_BUILD_DIR:-build}"

command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: run scripts/setup-debian.sh first" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j2 --target setup_dialog_screenshot
mkdir -p docs/screenshots
xvfb-run -a "$build/setup_dialog_screenshot" docs/screenshots
echo "Written: docs/screenshots/setup-dialog.png docs/screenshots/setup-dialog-locked.png"
