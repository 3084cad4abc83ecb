#!/usr/bin/env bash
# Drives the real program under a virtual display and takes the screenshots in
# docs/screenshots/. Run after the build (scripts/setup-debian.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"

if [ -z "${VELMORA_IN_XVFB:-}" ]; then
  VELMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

source scripts/x11-windows.sh
shot() { # a window, raised, into a file
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.3
  import -frame -window "$1" "$2"
}

keep_program_files
trap 'kill ${app:-} ${wm:-} 2>/dev/null || true; put_program_files_back' EXIT
# A window manager draws the frames and lets a window be raised above the graphs.
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

build/velmora --link sim --guide-cycle 0.5 --seed 3 &
app=$!

prompt=$(window "Run MaxIm")
shot "$prompt" "$out/startup-prompt.png"
click "$prompt" 288 150                        # Continue

main=$(window "Velmora - Version")
sleep 0.5
shot "$main" "$out/main-window-idle.png"

# Start Recording, let a dozen guide cycles arrive, then look again.
click "$main" 108 300
sleep 8
shot "$main" "$out/main-window-recording.png"

# End Recording brings the save prompt.
click "$main" 292 300
save=$(window "Save Data?")
sleep 0.3
shot "$save" "$out/save-prompt.png"
click "$save" 150 65                           # NO
sleep 0.5
click "$main" 452 300                          # Exit
wait $app || true
kill $wm 2>/dev/null || true
trap - EXIT
put_program_files_back
echo "screenshots in $out"
