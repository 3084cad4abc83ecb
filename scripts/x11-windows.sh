# Sourced by the scripts that drive the real program on a virtual display (xdotool).

window() { # the id of the first visible window whose title matches; waits up to 20 s
  for _ in $(seq 100); do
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
