#!/usr/bin/env bash
# Runs every benchmark program on one pinned core (BENCH_CORE, default the last core this
# process may use); each reports medians over repetitions. With no arguments it also times whole
# headless matches, the batch simulator (on several cores) and a window, then prints the speed
# targets beside the run's figures. Arguments go to the benchmark programs, and then only they run.
set -euo pipefail
cd "$(dirname "$0")/.."
THRONG_DATA_DIR=$(mktemp -d)  # never the player's own preferences
export THRONG_DATA_DIR
# Debian's benchmark library is a debug build and says so as each program starts: the warning
# is taken out of each program's stderr and said once, at the end.
warned=$(mktemp)
figures=$(mktemp -d)
trap 'rm -rf "$warned" "$figures" "$THRONG_DATA_DIR"' EXIT
shopt -s nullglob
core=${BENCH_CORE:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}
pin=(taskset -c "$core")
command -v taskset >/dev/null || pin=()
echo "bench: on core ${core}; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for b in build/release/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # programs only, not CMake's folders
  echo "== $(basename "$b")"
  # stdout stays stdout; only the program's stderr goes through the filter.
  { "${pin[@]}" "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_out="$figures/$(basename "$b").json" --benchmark_out_format=json "$@" 2>&1 1>&3 3>&- |
      awk -v flag="$warned" '/Library was built as DEBUG/ { print > flag; next } { print; fflush() }' >&2; } 3>&1
done
# Whole matches and the batch, unless only some benchmarks were asked for.
if [ $# -eq 0 ]; then
  echo "== headless match"
  "${pin[@]}" bash scripts/bench-match.sh | tee "$figures/match.jsonl"
  echo "== batch"
  bash scripts/bench-batch.sh | tee "$figures/batch.jsonl"
  echo "== window"
  bash scripts/bench-window.sh "$core" | tee "$figures/window.jsonl" || echo "bench: the window's frame rate was not measured"
fi
python3 scripts/bench-targets.py "$figures"
if [ -s "$warned" ]; then
  echo "bench: the benchmark library was built as DEBUG; timings may be affected" >&2
fi
