#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), runs each over its seeds, then fuzzes each for SECONDS
# (default 60) and prints the executions per target. New inputs collect in
# build-fuzz/corpus/<name>/: the seeds in fuzz/corpus/ are only read, so a run leaves the
# checkout clean. An input that breaks a target is kept in build-fuzz/findings/.
# Exits non-zero when any target fails. Usage: scripts/fuzz.sh [SECONDS] [NAME...]
# FUZZ_SEED=N starts every target from the same random seed, so a run can be repeated.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

# The sanitizer runtimes come in a package named for clang's major version: that of the clang
# installed, else of the clang the distribution would install.
if command -v clang >/dev/null; then
  clang_major=$(clang -dumpversion | cut -d. -f1)
else
  clang_major=$(apt-cache depends clang 2>/dev/null | grep -o 'clang-[0-9]\+' | head -1 | cut -d- -f2)
fi
[ -n "$clang_major" ] || { echo "cannot tell which clang to use: install clang (scripts/setup-debian.sh)" >&2; exit 1; }
packages=(clang "libclang-rt-$clang_major-dev" cmake ninja-build ccache qt6-base-dev qt6-multimedia-dev libgl-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

export CCACHE_BASEDIR="$PWD"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target velmora_fuzzers

# Every seed once: a seed that fails is a regression, whatever the fuzzing finds.
names=("$@")
if ((${#names[@]} == 0)); then
  mapfile -t names < <(find fuzz/corpus -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
fi
(cd "$build" && ctest --output-on-failure -R '^fuzz_' -j"$(nproc)")

mkdir -p "$build/findings"
failed=()
printf '%-16s %12s %10s\n' target executions exec/s
for name in "${names[@]}"; do
  # libFuzzer writes what it finds into the first folder only.
  mkdir -p "$build/corpus/$name"
  log="$build/findings/$name.log"
  if "$build/fuzz_$name" -seed="${FUZZ_SEED:-0}" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$name-" "$build/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
    status=""
  else
    status="FAILED (see $log)"
    failed+=("$name")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-16s %12s %10s %s\n' "$name" "${runs:-?}" "${rate:-?}" "$status"
done
if ((${#failed[@]})); then
  for name in "${failed[@]}"; do
    echo "--- fuzz_$name:" >&2
    grep -E -A12 'property failed|ERROR: |runtime error' "$build/findings/$name.log" | head -40 >&2 || true
  done
  exit 1
fi
