#!/usr/bin/env bash
# Runs the real program with the simulated guider and the live page under a virtual display,
# records for a while, and photographs the page in headless chromium at a phone's size:
# docs/screenshots/live-page-phone.png, and in night vision live-page-phone-night.png.
# Run after the build (scripts/setup-debian.sh).
source "$(dirname "$0")/screenshot-prelude.sh"
on_virtual_display
start_desktop # the program is stopped mid-recording: its journal goes to a temporary folder

port=${VELMORA_SHOT_PORT:-18080}
profile="$kept/chromium"
"$build/velmora" --link sim --guide-cycle 0.2 --seed 3 --serve "127.0.0.1:$port" &
app=$!

main=$(past_prompt)
sleep 0.5
click "$main" 108 300                          # Start Recording
sleep "${VELMORA_SHOT_SECONDS:-70}"            # past the first minute tick

photograph() { # file, address
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --hide-scrollbars --force-device-scale-factor=2 \
    --window-size=412,915 --virtual-time-budget=3000 \
    --screenshot="$1" "$2" 2>/dev/null
  echo "wrote $1"
}
photograph "$out/live-page-phone.png" "http://127.0.0.1:$port/"
photograph "$out/live-page-phone-night.png" "http://127.0.0.1:$port/?night=1"
