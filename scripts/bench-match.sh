#!/usr/bin/env bash
# Times whole headless 60 s matches as a player's device would run them, process start to exit:
# RUNS autopiloted matches of one seed, one after another; prints one JSON line with the median
# and the slowest wall seconds.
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
done | sort -g | awk -v runs="$runs" '{ t[NR] = $1 } END {
  printf "{\"runs\":%d,\"match_seconds_median\":%.3f,\"match_seconds_max\":%.3f}\n", runs, t[int((NR + 1) / 2)], t[NR]
}'
