#!/usr/bin/env bash
# Times whole headless 60 s matches as a player's device would run them, process start to exit:
# RUNS autopiloted matches of one seed, one after another; prints one JSON line with the median
# and the slowest wall seconds. They share one data folder, as a player's starts do: the first
# bakes the city and keeps it, the others read it back (its time is printed on its own too).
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
first=$(head -1 "$out/times")
sort -g "$out/times" | awk -v runs="$runs" -v first="$first" '{ t[NR] = $1 } END {
  printf "{\"runs\":%d,\"match_seconds_median\":%.3f,\"match_seconds_max\":%.3f,\"match_seconds_first\":%.3f}\n", runs, t[int((NR + 1) / 2)], t[NR], first
}'
