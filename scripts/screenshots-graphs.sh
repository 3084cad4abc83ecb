#!/usr/bin/env bash
# Records a few minutes of simulated guiding on a virtual display with a window manager (so
# the captions show in the title bars), resizes, minimizes and restores the graph windows,
# and writes docs/screenshots/graph-x.png and docs/screenshots/graph-y.png.
# Build folder: $VELMORA_BUILD_DIR, default build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VELMORA_BUILD_DIR:-build}"

if [ -z "${VELMORA_IN_XVFB:-}" ]; then
  missing=()
  for p in xvfb xauth openbox; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
  cmake --build "$build" -j2 --target velmora_graph_screenshots
  VELMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 1
mkdir -p docs/screenshots
"$build/velmora_graph_screenshots" docs/screenshots
echo "Written: docs/screenshots/graph-x.png docs/screenshots/graph-y.png"
