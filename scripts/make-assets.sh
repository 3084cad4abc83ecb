#!/usr/bin/env bash
# Makes the two alert sounds, the no-measurement alarm and the program's icons in assets/ (the results are committed;
# run this only to change them). Needs espeak-ng, sox, librsvg2-bin and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../assets"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# rms alert: two rising beeps, then the words. Deviation alert: one low falling tone, then
# the words. Different in pitch and shape so they are told apart without looking.
sox -n -r 22050 -c 1 -b 16 "$tmp/rise.wav" synth 0.12 sine 880 fade 0 0.12 0.02 : \
    synth 0.06 sine 0 : synth 0.12 sine 1175 fade 0 0.12 0.02
espeak-ng -s 150 -w "$tmp/rms.wav" "R M S alert"
sox "$tmp/rise.wav" "$tmp/rms.wav" -r 22050 -c 1 -b 16 ae35.wav norm -3

sox -n -r 22050 -c 1 -b 16 "$tmp/fall.wav" synth 0.35 sine 520-260 fade 0 0.35 0.05
espeak-ng -s 150 -w "$tmp/dev.wav" "Deviation alert"
sox "$tmp/fall.wav" "$tmp/dev.wav" -r 22050 -c 1 -b 16 sorry.wav norm -3

# No-measurement alarm: three quick two-tone calls, then the words; unlike either alert.
sox -n -r 22050 -c 1 -b 16 "$tmp/call.wav" synth 0.1 square 988 fade 0 0.1 0.01 : synth 0.1 square 740 fade 0 0.1 0.01 : \
    synth 0.1 square 988 fade 0 0.1 0.01 : synth 0.1 square 740 fade 0 0.1 0.01 : \
    synth 0.1 square 988 fade 0 0.1 0.01 : synth 0.1 square 740 fade 0 0.1 0.01 : synth 0.1 sine 0
espeak-ng -s 140 -p 30 -w "$tmp/stopped.wav" "Guiding stopped"
sox "$tmp/call.wav" "$tmp/stopped.wav" -r 22050 -c 1 -b 16 stopped.wav norm -3

# The icon is drawn by hand in velmora.svg (a guide star in a reticle); every picture of it
# is made from that file. The window's icon: 32 x 32, 256 colours.
rsvg-convert -w 32 -h 32 velmora.svg -o "$tmp/window.png"
convert "$tmp/window.png" -colors 256 PNG8:velmora.png

# The sizes desktops look for in the hicolor icon theme (installed beside velmora.svg).
mkdir -p icons
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" velmora.svg -o "icons/velmora-$size.png"
done

# Windows: one icon file with the sizes Explorer, the taskbar and the Start menu use, built into
# velmora.exe and shown by its installer.
convert icons/velmora-16.png icons/velmora-24.png icons/velmora-32.png icons/velmora-48.png \
  icons/velmora-64.png icons/velmora-256.png velmora.ico
