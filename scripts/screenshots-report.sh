#!/usr/bin/env bash
# Runs the whole-night report on the sample PHD2 guide log and writes its two graphs into
# docs/screenshots/report/ (no display needed), then photographs its page, report.html, in
# headless chromium at a phone's width: report/phone.png, and in night vision
# report/phone-night.png. Build folder: $VELMORA_BUILD_DIR, default build/.
source "$(dirname "$0")/screenshot-prelude.sh"
build_target velmora
"$build/velmora" --report links/tests/data/phd2-guidelog-sample.txt --out "$out/report"

pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
mv "$out/report/report.html" "$pages/day.html"
"$build/velmora" --report links/tests/data/phd2-guidelog-sample.txt --night --out "$pages/night" >/dev/null
photograph() { # file, page
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$pages/chromium" --hide-scrollbars \
    --window-size=390,1500 --screenshot="$PWD/$1" "file://$2" 2>/dev/null
  echo "wrote $1"
}
photograph "$out/report/phone.png" "$pages/day.html"
photograph "$out/report/phone-night.png" "$pages/night/report.html"
