#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and starts Velmora.
# Options are passed on to the program, e.g.: scripts/run.sh --link phd2
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
exec build/velmora "$@"
