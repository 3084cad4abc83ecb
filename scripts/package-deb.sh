#!/usr/bin/env bash
# Builds the Debian package of a built Velmora (cpack -G DEB; dependencies from dpkg-shlibdeps)
# and fails when lintian reports an error. Prints the package's path on the last line.
# Usage: scripts/package-deb.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
cmake --build "$build" --target velmora velmora_manual velmora_changelog >/dev/null
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/velmora_*.deb)
# Root runs lintian in CI; it only reads the package.
lintian --fail-on error --allow-root "$deb" >&2
echo "$deb"
