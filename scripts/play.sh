#!/usr/bin/env bash
# Runs the game: in a window when a display is there, otherwise a headless autopiloted match
# that prints its result (and the seed it chose, so that the match can be played again).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/throng
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --probe-window >/dev/null 2>&1; then
  exec "$bin" "$@"
fi
seed=${SEED:-$RANDOM}
echo "play: no display; playing a headless match with seed $seed (again: make play SEED=$seed)" >&2
exec "$bin" --headless --autoplay --seed "$seed" "$@"
