#!/usr/bin/env bash
# Times whole headless 60 s matches as a player's device would run them, process start to exit:
# RUNS autopiloted matches of one seed, one after another; prints one JSON line with the median
# and the slowest wall seconds. They share one data folder, as a player's starts do: the first
# bakes the city and keeps it, the others read it back (its time is printed on its own too).
# Then RUNS starts alone (the city read back, one frame, exit): what every match pays before
# its first frame.
#   bench-match.sh [RUNS] [SEED]     (defaults 5 and 1)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
seed=${2:-1}
source scripts/scratch.sh  # $out, the data folder and offline settings
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  build/release/throng --headless --autoplay --seed "$seed" --json >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
done >"$out/times"
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  build/release/throng --headless --frames 1 --seed "$seed" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
done >"$out/starts"
first=$(head -1 "$out/times")
start_median=$(sort -g "$out/starts" | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] }')
sort -g "$out/times" | awk -v runs="$runs" -v first="$first" -v start="$start_median" '{ t[NR] = $1 } END {
  printf "{\"runs\":%d,\"match_seconds_median\":%.3f,\"match_seconds_max\":%.3f,\"match_seconds_first\":%.3f,\"start_seconds_median\":%s}\n", runs, t[int((NR + 1) / 2)], t[NR], first, start
}'
