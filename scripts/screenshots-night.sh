#!/usr/bin/env bash
# Drives the real program in night vision on a virtual display (with a window manager, so the
# windows have frames) during a simulated recording with alerts on, and writes into
# docs/screenshots/: night-alarm.png (the main window during the no-measurement alarm) and
# night-recording.png (the whole screen once three guiding sequences are drawn).
# Run after the build (scripts/setup-debian.sh).
source "$(dirname "$0")/screenshot-prelude.sh"
on_virtual_display 1280x960
start_desktop

# Guide cycles of 0.3 s; from 12 s into the recording, 20 s without a star; the alarm after
# 8 s of silence.
"$build/velmora" --night --link sim --guide-cycle 0.3 --seed 3 --sim-dropout 12:20 --no-data-alarm 8 &
app=$!

main=$(past_prompt)
sleep 0.5
enable_alerts "$main"
sleep 0.3

click "$main" 108 300                          # Start Recording
sleep 24                                       # 12 s of guiding, then 12 s of silence
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
import -frame -window "$main" "$out/night-alarm.png"

sleep 14                                       # the star is back: the second sequence
kill -STOP "$app"                              # a gap longer than the sequence delay (5 s)
sleep 6.5
kill -CONT "$app"
sleep 14                                       # the third sequence
click "$main" 25 10                            # Setup again, beside the others
setup=$(window "Setup Parameters")
xdotool windowmove --sync "$setup" 10 612 2>/dev/null || true
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
import -window root "$out/night-recording.png"
echo "screenshots in $out: night-alarm.png, night-recording.png"
