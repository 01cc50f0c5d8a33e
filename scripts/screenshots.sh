#!/usr/bin/env bash
# Plays an autopiloted match in a real window (under a virtual display when there is none) and
# checks its pictures: the menu, a frame of the match, the result panel. The PNGs stay in
# build/screenshots for a person to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
# A data folder of this run's own: a player's stored skin never changes the pictures.
THRONG_DATA_DIR=$(mktemp -d)
export THRONG_DATA_DIR
trap 'rm -rf "$THRONG_DATA_DIR"' EXIT
bin=build/release/throng
check=build/release/tools/throng_check_screenshots
[ -x "$check" ] || check=$(find build/release -name throng_check_screenshots -type f | head -n 1)
shots=build/screenshots
mkdir -p "$shots"
rm -f "$shots"/*.png

run=("$bin" --autoplay --seed "${SEED:-1}"
     --screenshot "$shots/menu.png@0.3"
     --screenshot "$shots/match.png@${MID_SECONDS:-25}"
     --screenshot "$shots/result.png@63"
     --log "$shots/match.log")
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}" >"$shots/result.txt" 2>/dev/null
else
  xvfb-run -a -s "-screen 0 720x1280x24" "${run[@]}" >"$shots/result.txt" 2>/dev/null
fi
cat "$shots/result.txt"
"$check" "$shots/menu.png" "$shots/match.png" "$shots/result.png"
echo "screenshots: checked; pictures in $shots"
