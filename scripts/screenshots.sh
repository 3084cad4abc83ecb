#!/usr/bin/env bash
# Drives the real program under a virtual display and takes the screenshots in
# docs/screenshots/. Run after the build (scripts/setup-debian.sh).
source "$(dirname "$0")/screenshot-prelude.sh"
on_virtual_display
start_desktop

"$build/velmora" --link sim --guide-cycle 0.5 --seed 3 &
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
wait_for_exit
echo "screenshots in $out"
