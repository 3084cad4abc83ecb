#!/usr/bin/env bash
# Installs a built Velmora into a temporary prefix with `cmake --install` and checks what a
# desktop needs: the program, the menu entry, the icons, the AppStream metadata, the sounds
# and the manual page; then starts the installed program (scripts/drive-installed.sh).
# Usage: scripts/check-install.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }

expected=(
  bin/velmora
  share/applications/org.velmora.velmora.desktop
  share/metainfo/org.velmora.velmora.metainfo.xml
  share/icons/hicolor/scalable/apps/velmora.svg
  share/velmora/velmora.png
  share/man/man1/velmora.1.gz
  share/doc/velmora/copyright
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/velmora.png")
done
for sound in assets/*.wav; do
  expected+=("share/velmora/$(basename "$sound")")
done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "cmake --install made no $file"
done
echo "installed: ${#expected[@]} files"

desktop-file-validate "$prefix/share/applications/org.velmora.velmora.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.velmora.velmora.metainfo.xml"
grep -q '<release version="1.05"' "$prefix/share/metainfo/org.velmora.velmora.metainfo.xml" \
  || fail "the metainfo names no release 1.05"
grep -q '<screenshot' "$prefix/share/metainfo/org.velmora.velmora.metainfo.xml" \
  || fail "the metainfo has no screenshot"
# The description tells of what a night at the telescope needs, not only the readouts.
for feature in "alarm" "night vision" "live page" "journal" "report"; do
  grep -qi "$feature" "$prefix/share/metainfo/org.velmora.velmora.metainfo.xml" \
    || fail "the metainfo's description does not mention the $feature"
done

# The manual page is the --help text: every option of the help appears in it.
manual=$(zcat "$prefix/share/man/man1/velmora.1.gz")
help=$("$prefix/bin/velmora" --help)
for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
  grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "the manual page lacks $option"
done
echo "manual page covers every option of --help"

scripts/drive-installed.sh "$prefix/bin/velmora"
echo "installed program checked"
