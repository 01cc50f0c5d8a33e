#!/usr/bin/env bash
# Runs every benchmark program; each reports medians over repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
THRONG_DATA_DIR=$(mktemp -d)  # never the player's own preferences
export THRONG_DATA_DIR
trap 'rm -rf "$THRONG_DATA_DIR"' EXIT
shopt -s nullglob
for b in build/release/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # programs only, not CMake's folders
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
