#!/usr/bin/env bash
# Runs a program as a desktop session with a screen reader would: a session bus of its own,
# the accessibility bus on it, and a virtual X display, so Qt's accessibility bridge turns on.
# Usage: run-with-accessibility.sh PROGRAM [ARGS...]
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
for tool in dbus-run-session xvfb-run "$launcher"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup-debian.sh first" >&2; exit 1; }
done

if [ -z "${VELMORA_IN_ACCESSIBILITY_SESSION:-}" ]; then
  VELMORA_IN_ACCESSIBILITY_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

# The bus launcher ends with the session bus, when dbus-run-session returns.
"$launcher" --launch-immediately >/dev/null 2>&1 &
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec xvfb-run -a -s "-screen 0 800x600x24" "$@"
