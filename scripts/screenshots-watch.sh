#!/usr/bin/env bash
# Drives the real program under a virtual display through a simulated drop-out and takes the
# status line during the no-measurement alarm and after it, into docs/screenshots/.
# Run after the build (scripts/setup-debian.sh).
source "$(dirname "$0")/screenshot-prelude.sh"
on_virtual_display
start_desktop

# A measurement a second; from 4 s on, 25 s without; the alarm after 8 s of silence.
"$build/velmora" --link sim --guide-cycle 1 --seed 3 --sim-dropout 4:25 --no-data-alarm 8 &
app=$!

main=$(past_prompt)
sleep 0.5
enable_alerts "$main"
sleep 0.5

click "$main" 108 300                          # Start Recording
sleep 20                                       # 4 s of guiding, then 16 s of silence
shot "$main" "$out/main-window-alarm.png"
sleep 12                                       # the drop-out ends
shot "$main" "$out/main-window-alarm-ended.png"

click "$main" 292 300                          # End Recording
save=$(window "Save Data?")
click "$save" 150 65                           # NO
sleep 0.5
click "$main" 452 300                          # Exit
wait_for_exit
echo "screenshots in $out"
