#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with dpkg -i, runs the installed
# `velmora --help` and one start on a virtual display (scripts/drive-installed.sh), removes it
# with dpkg -r and checks that nothing of it is left. Needs root; exits 77 (skipped) without.
# Usage: scripts/check-deb.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing a package needs root" >&2
  exit 77
fi
build=$(realpath "${1:-build}")
# Several checkouts on one machine share its package database: one check at a time, and
# a package another checkout's check has installed for the while is not taken for a person's.
exec 9>/tmp/velmora-check-deb.lock
flock 9
# The check installs and removes the package: a copy someone installed is never touched.
if dpkg-query -W -f='${db:Status-Status}' velmora 2>/dev/null | grep -qx installed; then
  echo "SKIPPED: a velmora package is installed on this machine; the check would replace and remove it" >&2
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(scripts/package-deb.sh "$build" | tail -1)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Section | grep -qx science || fail "the section is not science"
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || fail "no Qt dependency from dpkg-shlibdeps"
description=$(dpkg-deb --field "$deb" Description)
for feature in "alarm" "night vision" "live page" "journal" "report"; do
  grep -qi "$feature" <<<"$description" || fail "the package's description does not mention the $feature"
done

# dpkg answers at once when apt or dpkg of another task holds its lock: try again a while.
dpkg_retrying() {
  local out
  for _ in $(seq 60); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    grep -q "lock" <<<"$out" || { echo "$out" >&2; return 1; }
    sleep 5
  done
  echo "$out" >&2
  return 1
}

dpkg_retrying -i "$deb"
files=$(dpkg -L velmora)
trap 'dpkg_retrying -r velmora >/dev/null || true' EXIT
[ "$(command -v velmora)" = /usr/bin/velmora ] || fail "velmora is not on the PATH"
# Read the whole help first: grep -q would stop reading early and, under pipefail, the
# program's SIGPIPE on its next line would fail the check at random.
help=$(velmora --help) || fail "velmora --help failed"
grep -q -- "--link" <<<"$help" || fail "velmora --help printed no options"
scripts/drive-installed.sh /usr/bin/velmora

dpkg_retrying -r velmora
trap - EXIT
status=$(dpkg-query -W -f='${db:Status-Status}' velmora 2>/dev/null || echo not-installed)
[ "$status" = not-installed ] || fail "after dpkg -r the package is '$status'"
left=()
while IFS= read -r path; do
  [ -f "$path" ] && left+=("$path")
done <<<"$files"
for folder in /usr/share/velmora /usr/share/doc/velmora; do
  [ -e "$folder" ] && left+=("$folder")
done
((${#left[@]} == 0)) || fail "dpkg -r left: ${left[*]}"
echo "installed, started and removed cleanly"
