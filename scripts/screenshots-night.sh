#!/usr/bin/env bash
# Drives the real program in night vision on a virtual display (with a window manager, so the
# windows have frames) during a simulated recording, and writes the whole screen to
# docs/screenshots/night-recording.png. Run after the build (scripts/setup-debian.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"

if [ -z "${VELMORA_IN_XVFB:-}" ]; then
  VELMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

source scripts/x11-windows.sh

# --night is remembered beside the program; the state found there is put back afterwards.
remembered=build/velmora.conf
saved=$(mktemp)
had_state=0
[ -f "$remembered" ] && { cp "$remembered" "$saved"; had_state=1; }
restore() {
  kill "${app:-}" "${wm:-}" 2>/dev/null || true
  if [ "$had_state" = 1 ]; then cp "$saved" "$remembered"; else rm -f "$remembered"; fi
  rm -f "$saved"
}
trap restore EXIT

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

build/velmora --night --link sim --guide-cycle 0.3 --seed 3 &
app=$!

prompt=$(window "Run MaxIm")
sleep 0.3
click "$prompt" 288 150                        # Continue
main=$(window "Velmora - Version")
sleep 0.5
click "$main" 108 300                          # Start Recording
sleep 25                                       # some 80 guide cycles
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
import -window root "$out/night-recording.png"
echo "screenshot in $out/night-recording.png"
