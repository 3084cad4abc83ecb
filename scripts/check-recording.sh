#!/usr/bin/env bash
# Records a short night with the real program on a virtual display, as a person would: the
# start-up prompt's Continue, Start Recording, the readouts (read through the live page) until
# the last measurement shows, End Recording, YES, the file dialog; then checks that the saved
# tracking data file is byte for byte the expected one.
#
# Usage: scripts/check-recording.sh EXPECTED-FILE LAST-X LAST-Y PROGRAM [ARGUMENTS...]
#   LAST-X, LAST-Y: the X and Y readouts' texts after the last measurement.
# VELMORA_START_FILE, when set, is made once Start Recording is pressed (a scripted guider
# starts sending then). VELMORA_PROMPT is the start-up prompt's caption ("Run MaxIm" unless set;
# "Run PHD2" when PHD2 is the guider). PROGRAM runs under Wine when it is wine64 (or a script whose name starts with "wine"): the
# file dialog is then given the Windows form of the path. Uses $DISPLAY when set (a window
# manager must run there), otherwise a virtual display of its own.
set -euo pipefail
expected=$(realpath "$1") last_x=$2 last_y=$3
shift 3
here="$(cd "$(dirname "$0")" && pwd)"
fail() { # with a picture of the screen as it was
  local shot="${TMPDIR:-/tmp}/check-recording-failure.png"
  [ -n "${DISPLAY:-}" ] && import -window root "$shot" 2>/dev/null && echo "the screen: $shot" >&2
  if [ -n "${DISPLAY:-}" ]; then # what the display holds, shown or not, for the log
    for id in $(xdotool search --name . 2>/dev/null); do
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      state=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: //p')
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s ' \n' ' ')
      echo "window $id '$name' $state $geometry" >&2
    done
  fi
  [ -s "${work:-}/program.log" ] && tail -20 "$work/program.log" >&2
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
app="" wm="" xserver=""
cleanup() {
  for pid in $app $wm $xserver; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source "$here/x11-windows.sh"
[ -n "${DISPLAY:-}" ] || start_virtual_display "$work" || exit 1

saved="$work/night.txt"
saved_as_program_sees_it="$saved"
case "$(basename "$1")" in
  wine*) saved_as_program_sees_it=$("$1" winepath -w "$saved" 2>/dev/null | tr -d '\r') ;;
esac
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
live() {
  python3 -c 'import sys, urllib.request
try: print(urllib.request.urlopen(sys.argv[1], timeout=2).read().decode())
except Exception: print("{}")' "http://127.0.0.1:$port/live.json"
}
# A readout's text in the live page's data, e.g. readout x_error.
readout() { python3 -c 'import json,sys; print(json.loads(sys.stdin.read() or "{}").get("readouts", {}).get(sys.argv[1], ""))' "$1"; }

# A home of its own: the settings and journal of the person running the check stay untouched.
# The windows are driven on the display, so a platform chosen for offscreen tests is dropped.
env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  "$@" --serve "127.0.0.1:$port" >"$work/program.log" 2>&1 &
app=$!

# Presses Return in the window named $1 (its default button) until a window named $2 shows.
# A key that Wine dropped while the window came forward is pressed again, but only after a long
# wait: a second Return that reaches the slow window it opened would answer that window too.
press_return_until() {
  local id
  for _ in 1 2 3; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then
      xdotool windowactivate --sync "$id" 2>/dev/null || true
      xdotool key Return 2>/dev/null || true
    fi
    for _ in $(seq 150); do
      xdotool search --onlyvisible --name "$2" >/dev/null 2>&1 && return 0
      sleep 0.2
    done
  done
  return 1
}
recording() { python3 -c 'import json,sys; print(json.loads(sys.stdin.read() or "{}").get("recording", ""))'; }

prompt_title=${VELMORA_PROMPT:-Run MaxIm}
if ! window "$prompt_title" >/dev/null; then
  xdotool search --onlyvisible --name "Velmora - Version" >/dev/null 2>&1 &&
    fail "the start-up prompt '$prompt_title' closed before the check answered it: the main window shows"
  fail "no start-up prompt '$prompt_title'"
fi
sleep 0.5
press_return_until "$prompt_title" "Velmora - Version" || fail "Continue brought no main window"
main=$(window "Velmora - Version")
sleep 1
click "$main" 108 300                          # Start Recording
[ -z "${VELMORA_START_FILE:-}" ] || touch "$VELMORA_START_FILE"
echo "recording"

shown=""
for _ in $(seq 150); do
  json=$(live)
  shown="$(readout x_error <<<"$json") $(readout y_error <<<"$json")"
  [ "$shown" = "$last_x $last_y" ] && break
  sleep 0.2
done
[ "$shown" = "$last_x $last_y" ] || { cat "$work/program.log" >&2; fail "the readouts show '$shown', not '$last_x $last_y'"; }
echo "the readouts show the last measurement: $shown"

sleep 1                                        # a few more ticks: no measurement may follow
# End Recording; under Wine a click may only bring the window forward: click again then, but
# only while the live page still says the recording runs.
for _ in 1 2 3; do
  click "$main" 292 300
  for _ in $(seq 25); do
    [ "$(live | recording)" = "False" ] && break 2
    sleep 0.2
  done
done
[ "$(live | recording)" = "False" ] || fail "End Recording did not end the recording"
ask=$(window "Save Data") || true
[ -n "$ask" ] || fail "the recording ended and no save prompt shows"
sleep 0.3
press_return_until "Save Data" "Save Tracking Data" || fail "YES brought no file dialog"
dialog=$(window "Save Tracking Data")
sleep 1
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key End shift+Home                     # the whole proposed name, in every dialog
xdotool type --delay 20 "$saved_as_program_sees_it"
xdotool key Return
for _ in $(seq 50); do [ -s "$saved" ] && break; sleep 0.2; done
[ -s "$saved" ] || fail "nothing was saved to $saved"
cmp "$saved" "$expected" || { [ -n "${VELMORA_KEEP_SAVED:-}" ] && cp "$saved" "$VELMORA_KEEP_SAVED"; diff <(od -c "$saved") <(od -c "$expected") | head >&2; fail "the saved file differs from $expected"; }
echo "saved: byte for byte $(basename "$expected") ($(wc -c < "$saved") bytes)"
