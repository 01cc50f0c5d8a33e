#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan, in build/fuzz) and runs one.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is prefs, settings, bundle, options, backend_records, feed, navmesh, batch_rows or replay; each starts from its seed corpus in
# fuzz/TARGET/corpus, and the inputs it finds go to build/fuzz/corpus/TARGET, not into the
# repository. A fault stops the run with the input written to build/fuzz/ and exit code 1.
set -euo pipefail
cd "$(dirname "$0")/.."
targets="prefs settings bundle options backend_records feed navmesh batch_rows replay"
target=${1:-}
seconds=${2:-}
if [ -z "$target" ] || [ -z "$seconds" ] || [[ " $targets " != *" $target "* ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]   (TARGET: $targets)" >&2
  exit 2
fi
shift 2
out=build/fuzz
cmake -S fuzz -B "$out" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$out" --target "fuzz_$target" -j "${JOBS:-2}" >/dev/null
mkdir -p "$out/corpus/$target"
cd "$out"
# The JSON parsers take inputs up to the backend's answer cap: deep nesting needs the room.
case $target in backend_records | settings) set -- -max_len=1048576 "$@" ;; esac
# Warnings the parsers log go to stderr with libFuzzer's own lines: the targets turn them off.
"./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$target-" \
  "$@" "corpus/$target" "../../fuzz/$target/corpus"
