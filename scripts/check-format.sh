#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says; with --fix, lays them out so.
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
# The GLES 3 header shim stands in for a system header and keeps that header's own layout.
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^engine/ui/gles3/')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
  head -n 20 "$report"
  echo "check-format: $(grep -c 'error:' "$report" || true) places differ; scripts/check-format.sh --fix lays them out"
  exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format lays them out"
