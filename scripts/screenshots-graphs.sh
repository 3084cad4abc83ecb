#!/usr/bin/env bash
# Records a few minutes of simulated guiding on a virtual display with a window manager (so
# the captions show in the title bars), resizes, minimizes and restores the graph windows,
# and writes docs/screenshots/graph-x.png and docs/screenshots/graph-y.png.
# Build folder: $VELMORA_BUILD_DIR, default build/.
source "$(dirname "$0")/screenshot-prelude.sh"
if [ -z "${VELMORA_IN_XVFB:-}" ]; then
  build_target velmora_graph_screenshots
  on_virtual_display 1280x800
fi
start_desktop
"$build/velmora_graph_screenshots" "$out"
echo "Written: docs/screenshots/graph-x.png docs/screenshots/graph-y.png"
