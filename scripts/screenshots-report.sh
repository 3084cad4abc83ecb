#!/usr/bin/env bash
# Runs the whole-night report on the sample PHD2 guide log and writes its two graphs into
# docs/screenshots/report/ (no display needed). Build folder: $VELMORA_BUILD_DIR, default build/.
source "$(dirname "$0")/screenshot-prelude.sh"
build_target velmora
"$build/velmora" --report links/tests/data/phd2-guidelog-sample.txt --out "$out/report"
