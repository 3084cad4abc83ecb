# Sourced first by every script that photographs the program (scripts/screenshots*.sh,
# scripts/screenshot-live-page.sh), as `source "$(dirname "$0")/screenshot-prelude.sh"`:
# it stops at the first error, works from the checkout's top, and gives $build (the build
# folder: $VELMORA_BUILD_DIR, build/ unless told) and $out (docs/screenshots/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VELMORA_BUILD_DIR:-build}"
out=docs/screenshots
mkdir -p "$out"
script_args=("$@")

# Runs the calling script again on a virtual display of SIZE (1280x900 unless told).
on_virtual_display() {
  if [ -z "${VELMORA_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: run scripts/setup-debian.sh first" >&2; exit 1; }
    VELMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${1:-1280x900}x24" "$0" "${script_args[@]}"
  fi
}

# Builds TARGET unless the build folder is missing its configuration (then configures it).
build_target() {
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
  cmake --build "$build" -j2 --target "$1"
}

source scripts/x11-windows.sh

shot() { # a window, raised, into a file
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.3
  import -frame -window "$1" "$2"
}

# A window manager draws the frames and lets a window be raised above the graphs; the
# program's files are kept aside. When the script exits, the program ($app, also when
# stopped) and the window manager end and the files come back.
start_desktop() {
  keep_program_files
  trap stop_desktop EXIT
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
}
stop_desktop() {
  if [ -n "${app:-}" ]; then
    kill -CONT "$app" 2>/dev/null || true
    kill "$app" 2>/dev/null || true
  fi
  kill "${wm:-}" 2>/dev/null || true
  put_program_files_back
}

# After Exit was pressed: waits for the program to end.
wait_for_exit() {
  wait "$app" || true
  app=
}
