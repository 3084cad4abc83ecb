#!/usr/bin/env bash
# Starts an installed Velmora on a virtual display the way a new user would, with an empty
# home folder: the start-up prompt appears, Continue, Setup > Save, Exit. Fails unless the
# settings file lands in the user's configuration folder (~/.config/velmora/), nothing is
# written beside the program, and the program ends by itself.
# Usage: scripts/drive-installed.sh PATH-OF-THE-INSTALLED-velmora
set -euo pipefail
program=$(realpath "$1")
[ -x "$program" ] || { echo "not a program: $program" >&2; exit 1; }

home=$(mktemp -d)
app="" wm="" xserver=""
cleanup() {
  for pid in $app $wm $xserver; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$(realpath "$0")")/x11-windows.sh"
start_virtual_display "$home" || exit 1

env -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM HOME="$home" "$program" --link sim --guide-cycle 0.5 &
app=$!

prompt=$(window "Run MaxIm")
echo "start-up prompt shown"
click "$prompt" 288 150                     # Continue
main=$(window "Velmora - Version")
echo "main window shown"
sleep 0.5
click "$main" 20 10                         # the Setup menu command
setup=$(window "Setup Parameters")
click "$setup" 56 272                       # Save
config="$home/.config/velmora/config.txt"
for _ in $(seq 50); do [ -s "$config" ] && break; sleep 0.2; done
[ -s "$config" ] || { echo "FAIL: Save wrote no $config" >&2; exit 1; }
echo "settings saved to ~/.config/velmora/config.txt"
[ ! -e "$(dirname "$program")/config.txt" ] || { echo "FAIL: config.txt beside the program" >&2; exit 1; }

click "$main" 452 300                       # Exit
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$app" 2>/dev/null; then
  echo "FAIL: Exit did not end the program" >&2
  exit 1
fi
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status" >&2; exit 1; }
echo "exited"
