#!/usr/bin/env bash
# Plays seeded headless matches and checks what a player would see in the log: the match
# starts, ends by one of its ends, and the same seed gives the same log line for line.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/throng
source scripts/scratch.sh  # $out, the data folder and offline settings
# Each run from no stored record: whether an end beats the best depends on the runs before it.
fresh() { rm -rf "$THRONG_DATA_DIR"; }

# Started by the Space key and never steered, the leader runs straight on: the match starts and
# ends by one of its ends (the timer, or the leader's death once its empty group meets a rival).
fresh && "$bin" --headless --seed 1 --seconds 70 --press space@0.5 --log "$out/a.log" 2>/dev/null
fresh && "$bin" --headless --seed 1 --seconds 70 --press space@0.5 --log "$out/b.log" 2>/dev/null
grep -q "Start Game Called " "$out/a.log" || { echo "smoke: the match did not start"; exit 1; }
grep -q -E "StopGameByTimeOut|StopGameByPlayerDead" "$out/a.log" || { echo "smoke: the match did not end"; exit 1; }
cmp -s "$out/a.log" "$out/b.log" || { echo "smoke: two runs with one seed differ"; diff "$out/a.log" "$out/b.log" | head; exit 1; }
# Steered by the autopilot, seed 4 outlasts the clock (seed 1's leader is caught).
"$bin" --headless --autoplay --seed 4 --log "$out/c.log" >/dev/null 2>&1
grep -q "StopGameByTimeOut" "$out/c.log" || { echo "smoke: seed 4 did not end by the timer"; tail -3 "$out/c.log"; exit 1; }

# Autopiloted matches: each prints a result, and the same seed prints the same.
for seed in 1 2 3; do
  fresh && "$bin" --headless --autoplay --seed "$seed" --json >"$out/m$seed.json" 2>/dev/null
  fresh && "$bin" --headless --autoplay --seed "$seed" --json >"$out/n$seed.json" 2>/dev/null
  grep -q '"ended":true' "$out/m$seed.json" || { echo "smoke: seed $seed did not end"; cat "$out/m$seed.json"; exit 1; }
  cmp -s "$out/m$seed.json" "$out/n$seed.json" || { echo "smoke: seed $seed played two different matches"; exit 1; }
  echo "smoke: seed $seed: $(cat "$out/m$seed.json")"
done

# A batch is a simulation: it leaves the player's data folder as it was, and its own folder goes.
mkdir -p "$out/tmp"
THRONG_DATA_DIR="$out/player" TMPDIR="$out/tmp" "$bin" --batch 4 --jobs 2 --seed 1 >"$out/batch.txt" 2>/dev/null ||
  { echo "smoke: a batch of 4 failed"; cat "$out/batch.txt"; exit 1; }
[ ! -e "$out/player" ] || { echo "smoke: a batch wrote the player's data folder:"; ls -R "$out/player"; exit 1; }
[ -z "$(ls -A "$out/tmp")" ] || { echo "smoke: a batch left its data folder behind:"; ls "$out/tmp"; exit 1; }

# A bad option is refused with exit code 2.
set +e
"$bin" --no-such-option >/dev/null 2>&1
rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "smoke: a bad option gave exit code $rc, not 2"; exit 1; }
echo "smoke: headless matches passed"
