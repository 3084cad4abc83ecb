# Sourced by the scripts that drive the real program on a virtual display (xdotool).

start_virtual_display() { # a display of its own with a window manager; $1: a folder for its number
  # Xvfb picks a free display number itself (-displayfd), so several checks may run at once.
  # Sets DISPLAY, and xserver and wm to the processes the caller ends.
  # No key repeat (-r): on a loaded machine a key xdotool pressed now and then kept repeating
  # for seconds, as if held down; under Wine the repeated Return answered the save prompt
  # (YES) and its file dialog before the check could see them.
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -r 3>"$1/display" 2>/dev/null &
  xserver=$!
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
  [ -s "$1/display" ] || { echo "FAIL: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -1 "$1/display")"
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
}

window() { # the id of the first visible window whose title matches; waits up to 60 s (Wine under load)
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no window '$1'" >&2
  return 1
}
click() { # click at x,y inside a window, raised first
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
past_prompt() { # presses Continue on the start-up prompt, then prints the main window's id
  local prompt
  prompt=$(window "Run MaxIm")
  sleep 0.3
  click "$prompt" 288 150
  window "Velmora - Version"
}
enable_alerts() { # on the main window $1: Setup, Enable Alert, Save
  local setup
  click "$1" 25 10
  setup=$(window "Setup Parameters")
  click "$setup" 20 130
  click "$setup" 56 272
}

# Setup's Save and night vision write their files beside the program, and a recording stopped
# by the script leaves its journal: keep_program_files saves the one, points the data folder
# at a temporary one, and put_program_files_back (from the script's exit trap) undoes both.
keep_program_files() {
  kept=$(mktemp -d)
  for file in velmora.conf config.txt; do
    [ -f "${build:-build}/$file" ] && cp "${build:-build}/$file" "$kept/"
  done
  export XDG_DATA_HOME="$kept/data"
}
put_program_files_back() {
  for file in velmora.conf config.txt; do
    if [ -f "$kept/$file" ]; then cp "$kept/$file" "${build:-build}/$file"; else rm -f "${build:-build}/$file"; fi
  done
  rm -rf "$kept"
}
