#!/usr/bin/env bash
# Times the frames of a windowed 720x1280 autopiloted match on one core of software GL (under
# Xvfb when there is no display) and prints one JSON line: the uncapped frame rate, and the median
# and p95 milliseconds a frame took to compute and draw.
#   bench-window.sh [CORE] [SECONDS]     (defaults: the last core this process may use, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}
seconds=${2:-20}
source scripts/scratch.sh  # $out, the data folder and offline settings
# One core of software GL: llvmpipe would otherwise draw on a thread per core.
export LP_NUM_THREADS=1
run=(taskset -c "$core" build/release/throng --autoplay --seed 1 --window 720x1280 --seconds "$seconds" --frame-times
  --log "$out/window.log")
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}" >/dev/null 2>&1
elif command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 720x1280x24" "${run[@]}" >/dev/null 2>&1
else
  echo "bench-window: no display and no xvfb-run" >&2
  exit 1
fi
line=$(grep -o 'frame times: .*' "$out/window.log" | tail -1)
[ -n "$line" ] || { echo "bench-window: the run logged no frame times" >&2; exit 1; }
echo "$line" | sed -E 's/.*median ([0-9.]+) ms, p95 ([0-9.]+) ms, ([0-9.]+) fps.*/{"window_frame_ms_median":\1,"window_frame_ms_p95":\2,"window_fps":\3}/'
