#!/usr/bin/env bash
# Tests the Windows build of scripts/package-windows.sh under Wine on a virtual display:
#  1. its test suites (ctest in build-win-qt/): the windows, the automation link and the whole
#     program against the fake automation server, PHD2 over 127.0.0.1, the report;
#  2. the installer, silently into a fresh Wine prefix: files, Start menu entry, uninstall entry;
#  3. the installed velmora.exe started as a new user would: the prompt, Continue, the main
#     window (a screenshot of it), closing it ends the program; then a night recorded from the
#     fake automation server and saved, and one over a scripted PHD2: the same bytes as the
#     Linux build saves;
#  4. --report of a PHD2 guide log: the same JSON as the Linux build's (when build/ has one);
#  5. the uninstaller, silently: nothing left of the program, the user's data kept.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-win-qt
version="$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
setup="$PWD/$build/package/velmora-$version-setup.exe"
[ -f "$setup" ] || { echo "FAIL: no $setup; run scripts/package-windows.sh first" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
app="" wm="" xserver=""
cleanup() {
  for pid in $app $wm; do kill "$pid" 2>/dev/null || true; done
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source scripts/x11-windows.sh
start_virtual_display "$work" || exit 1

echo "== the Windows test suites under Wine"
# Suites left out under Wine (README, Windows): the accessibility, browser and sound tests
# need Linux services (AT-SPI, Chromium, a PulseAudio server); the main window's and the graph
# windows' suites do not finish within 5 minutes under Wine; night vision's compares the main
# window's pixels before and after night vision, and under Wine's stand-in fonts the
# window's layout comes back one pixel lower.
not_under_wine="readout_accessibility|shell_sound|browser|graphs_window|shell_window|night_vision"
# Qt for Windows has only its Windows platform plugin: the window suites need the display too,
# and their own prefix (wine-run.sh), not the fresh one of the checks below.
(cd "$build" && env -u WINEPREFIX ctest --output-on-failure -j2 --timeout 300 -E "$not_under_wine")

echo "== a fresh Wine prefix"
"$wine64" wineboot -i >/dev/null 2>&1
user=$("$wine64" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
home="$WINEPREFIX/drive_c/users/$user"
instdir="$home/AppData/Local/Programs/Velmora"
startmenu="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'

echo "== the installer, silently"
"$wine64" "$setup" /S
"$wineserver" -w
[ -f "$instdir/bin/velmora.exe" ] || fail "no velmora.exe in $instdir/bin"
[ -f "$instdir/bin/platforms/qwindows.dll" ] || fail "no Windows platform plugin"
[ -f "$instdir/share/velmora/ae35.wav" ] || fail "no alert sounds"
[ -f "$instdir/uninstall.exe" ] || fail "no uninstaller"
[ -f "$startmenu" ] || fail "no Start menu entry"
registered=$("$wine64" reg query "$uninstall_key" /v UninstallString 2>/dev/null || true)
grep -q 'uninstall.exe' <<<"$registered" || fail "the uninstaller is not registered with Windows"
echo "installed into $instdir"

echo "== the installed program, as a new user starts it"
"$wine64" "$instdir/bin/velmora.exe" --link sim --guide-cycle 0.5 >/dev/null 2>&1 &
app=$!
prompt=$(window "Run MaxIm")
echo "start-up prompt shown"
sleep 1
xdotool windowactivate --sync "$prompt" 2>/dev/null || true
xdotool key --window "$prompt" Return          # Continue is the default button
main=$(window "Velmora - Version")
echo "main window shown"
sleep 2
import -window root "$PWD/$build/package/windows-main-window.png"
# Asked to close as Windows asks a program (taskkill without /F sends its windows WM_CLOSE).
"$wine64" taskkill /IM velmora.exe >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app" 2>/dev/null && fail "the program did not end when its main window closed"
app=""
echo "program ended"

echo "== a night recorded from the imaging program (the fake automation server)"
# The fake serves the values of short-recording.txt by itself; the Linux build saves that
# file byte for byte from its replay (the test recording_end_to_end).
# It needs the compiler's runtime, which the installed program has beside it.
WINEPATH="$("$wine64" winepath -w "$instdir/bin" 2>/dev/null | tr -d '\r')" "$wine64" "$PWD/$build/fake_maxim_server.exe" /regserver
"$wineserver" -w
VELMORA_FAKE_SCRIPT=2 scripts/check-recording.sh links/tests/data/short-recording.txt .3 -.1 \
  "$wine64" "$instdir/bin/velmora.exe"
echo "== the same night over PHD2's event server (a scripted PHD2 on 127.0.0.1)"
scripts/check-recording-phd2.sh links/tests/data/short-recording.txt .3 -.1 "$wine64" "$instdir/bin/velmora.exe"

log=links/tests/data/phd2-guidelog-sample.txt
if [ -x build/velmora ]; then
  echo "== --report: Windows and Linux give the same JSON"
  "$wine64" "$instdir/bin/velmora.exe" --report "$log" --json > "$work/windows.json"
  build/velmora --report "$log" --json > "$work/linux.json"
  tr -d '\r' < "$work/windows.json" | cmp - "$work/linux.json" || fail "the reports differ"
  echo "same JSON ($(wc -c < "$work/linux.json") bytes)"
else
  echo "SKIPPED: the report comparison needs the Linux build in build/" >&2
fi

# The user's data, which uninstalling must keep.
settings="$home/AppData/Roaming/velmora/config.txt"
mkdir -p "$(dirname "$settings")"
printf '0.1 0.2\r\n' > "$settings"

echo "== the uninstaller, silently"
"$wine64" "$instdir/uninstall.exe" /S
"$wineserver" -w
# The uninstaller runs as a copy of itself: wait for it to finish its work.
for _ in $(seq 100); do [ -e "$instdir" ] || break; sleep 0.2; done
[ -e "$instdir" ] && fail "left behind: $(find "$instdir" | head -5 | tr '\n' ' ')"
[ -e "$startmenu" ] && fail "the Start menu entry is left"
"$wine64" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is left"
[ -f "$settings" ] || fail "the user's settings went with the program"
echo "uninstalled; the user's settings stay"
echo "Windows package: every check passed"
