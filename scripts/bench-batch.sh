#!/usr/bin/env bash
# Times the batch simulator: N matches on J worker processes against the same matches' share on
# one job, and prints one JSON line with the wall seconds and the scaling
# (J-job throughput / (J x one-job throughput); 1.0 is perfect).
#   bench-batch.sh [MATCHES] [JOBS]     (defaults 1000 and 8; one job plays MATCHES / JOBS)
set -euo pipefail
cd "$(dirname "$0")/.."
matches=${1:-1000}
jobs=${2:-8}
source scripts/scratch.sh  # $out, the data folder and offline settings
bin=build/release/throng
seconds() {
  local start end
  start=$(date +%s.%N)
  "$bin" --batch "$1" --jobs "$2" --csv >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}
one=$(( matches / jobs > 0 ? matches / jobs : 1 ))
single=$(seconds "$one" 1)
many=$(seconds "$matches" "$jobs")
awk -v n="$matches" -v j="$jobs" -v t="$many" -v o="$one" -v s="$single" 'BEGIN {
  printf "{\"matches\":%d,\"jobs\":%d,\"batch_seconds\":%.2f,\"one_job_matches\":%d,\"one_job_seconds\":%.2f,\"scaling\":%.3f}\n",
    n, j, t, o, s, (n / t) / (j * o / s)
}' 
