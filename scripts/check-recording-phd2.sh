#!/usr/bin/env bash
# scripts/check-recording.sh over PHD2's event server: a scripted PHD2 on 127.0.0.1 sends the
# rows of EXPECTED-FILE as guide steps once recording has started; the saved file must be
# EXPECTED-FILE byte for byte.
# Usage: scripts/check-recording-phd2.sh EXPECTED-FILE LAST-X LAST-Y PROGRAM [ARGUMENTS...]
#   (the program is given --link phd2:127.0.0.1:PORT after ARGUMENTS; its prompt names PHD2)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
expected=$(realpath "$1")
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$here/scripted-phd2.py" "$work/port" "$expected" "$work/go" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "FAIL: the scripted PHD2 did not start" >&2; exit 1; }
VELMORA_PROMPT="Run PHD2" VELMORA_START_FILE="$work/go" "$here/check-recording.sh" "$@" --link "phd2:127.0.0.1:$(cat "$work/port")"
