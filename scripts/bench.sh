#!/usr/bin/env bash
# Runs every benchmark program; each reports medians over repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
THRONG_DATA_DIR=$(mktemp -d)  # never the player's own preferences
export THRONG_DATA_DIR
trap 'rm -rf "$THRONG_DATA_DIR"' EXIT
shopt -s nullglob
# Debian's benchmark library is a debug build and says so as each program starts: the warning
# is taken out of each program's stderr and said once, at the end.
warned=$(mktemp)
trap 'rm -f "$warned"' EXIT
for b in build/release/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # programs only, not CMake's folders
  echo "== $(basename "$b")"
  # stdout stays stdout; only the program's stderr goes through the filter.
  { "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@" 2>&1 1>&3 3>&- |
      awk -v flag="$warned" '/Library was built as DEBUG/ { print > flag; next } { print; fflush() }' >&2; } 3>&1
done
if [ -s "$warned" ]; then
  echo "bench: the benchmark library was built as DEBUG; timings may be affected" >&2
fi
