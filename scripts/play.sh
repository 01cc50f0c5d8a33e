#!/usr/bin/env bash
# Runs the game: in a window when a display is there, otherwise a headless autopiloted match
# that prints its result.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/throng
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --probe-window >/dev/null 2>&1; then
  exec "$bin" "$@"
fi
echo "play: no display; playing a headless match" >&2
exec "$bin" --headless --autoplay --seed "${SEED:-$RANDOM}" "$@"
