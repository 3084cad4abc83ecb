#!/usr/bin/env bash
# Shows the Setup dialog on a virtual display and writes its pictures into docs/screenshots/:
# setup-dialog.png (as it opens after start-up) and setup-dialog-locked.png (during a
# recording, pixel scaling locked). Build folder: $VELMORA_BUILD_DIR, default build/.
source "$(dirname "$0")/screenshot-prelude.sh"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: run scripts/setup-debian.sh first" >&2; exit 1; }
build_target setup_dialog_screenshot
xvfb-run -a "$build/setup_dialog_screenshot" "$out"
echo "Written: docs/screenshots/setup-dialog.png docs/screenshots/setup-dialog-locked.png"
