#!/usr/bin/env bash
# Soaks the game. First MATCHES seeded autopiloted matches in parallel under the sanitizer build
# (AddressSanitizer + UBSan): each one's exit code, sanitizer reports and peak memory. Then
# RESTARTS Play Again restarts in one process, the autopilot tapping the result panel's button
# as a player would, with the resident memory at each start: once under the sanitizers (for
# faults across scene reloads) and once in the release build, where memory must stay flat.
#   bash scripts/soak.sh [MATCHES [RESTARTS]]     defaults 40 and 20; JOBS= parallel matches
set -euo pipefail
cd "$(dirname "$0")/.."
matches=${1:-40}
restarts=${2:-20}
jobs=${JOBS:-$(nproc)}
asan=build/debug-asan/throng
release=build/release/throng
[ -x "$asan" ] || { echo "soak: no sanitizer build; run make test first"; exit 1; }
[ -x "$release" ] || { echo "soak: no release build; run make release first"; exit 1; }
source scripts/scratch.sh  # $out, the data folder and offline settings
# A sanitizer report fails the run and says where.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
sanitizer_report='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:'

echo "soak: $matches matches under the sanitizers, $jobs at a time"
seq 1 "$matches" | xargs -P "$jobs" -I{} sh -c \
  '/usr/bin/time -f %M -o "$1/{}.mem" "$2" --headless --autoplay --seed {} --json >"$1/{}.json" 2>"$1/{}.err"; echo $? >"$1/{}.rc"' \
  _ "$out" "$asan"
failed=0
for seed in $(seq 1 "$matches"); do
  rc=$(cat "$out/$seed.rc")
  if [ "$rc" -ne 0 ] || grep -q -E "$sanitizer_report" "$out/$seed.err" || ! grep -q '"ended":true' "$out/$seed.json"; then
    echo "soak: seed $seed: exit code $rc"
    grep -E -A12 "$sanitizer_report" "$out/$seed.err" | head -20 || true
    grep -q '"ended":true' "$out/$seed.json" || echo "soak: seed $seed: the match did not end"
    failed=$((failed + 1))
  fi
done
peak=$(for seed in $(seq 1 "$matches"); do tail -n 1 "$out/$seed.mem"; done | sort -n | tail -n 1)
ends=$(cat "$out"/*.json | grep -o '"end":"[^"]*"' | sed 's/"end":"//; s/"$//' | sort | uniq -c |
  awk '{ n = $1; $1 = ""; printf "%s%s%s", (NR > 1 ? ", " : ""), n, $0 }')
echo "soak: matches: $((matches - failed)) of $matches clean; ends: $ends; peak memory ${peak} kB"
[ "$failed" -eq 0 ] || { echo "soak: $failed matches failed"; exit 1; }

# Memory at each start of a run of Play Again restarts: one line per match.
restart_run() {
  local bin=$1 name=$2
  set +e
  "$bin" --headless --autoplay --seed 1 --matches $((restarts + 1)) --log "$out/$name.log" >"$out/$name.out" 2>"$out/$name.err"
  local rc=$?
  set -e
  [ "$rc" -eq 0 ] || { echo "soak: $name restarts: exit code $rc"; tail -20 "$out/$name.err"; exit 1; }
  ! grep -q -E "$sanitizer_report" "$out/$name.err" || { grep -E -A12 "$sanitizer_report" "$out/$name.err" | head -20; exit 1; }
  grep -o "match [0-9]* of [0-9]* started; resident memory [0-9-]* kB" "$out/$name.log" >"$out/$name.mem"
  local started
  started=$(wc -l <"$out/$name.mem")
  [ "$started" -eq $((restarts + 1)) ] || { echo "soak: $name restarts: $started matches started, $((restarts + 1)) wanted"; exit 1; }
  echo "soak: $name, memory at each start (kB): $(awk '{printf "%s ", $(NF - 1)}' "$out/$name.mem")"
}
if [ "$restarts" -eq 0 ]; then
  echo "soak: passed"
  exit 0
fi
restart_run "$asan" sanitizer
restart_run "$release" release
# The first two matches warm the caches up: memory reaches its level at the third start (about
# 10.4, 12.4, then 13.5 MB, and flat after); from the second restart on it stays within 5%.
awk '{ kb[NR] = $(NF - 1) } END {
  if (NR < 4) exit 0
  if (kb[NR] > kb[3] * 1.05) { printf "soak: memory grew from %d kB to %d kB over %d restarts\n", kb[3], kb[NR], NR - 3; exit 1 }
  printf "soak: release memory over %d restarts: %d kB to %d kB\n", NR - 3, kb[3], kb[NR] }' "$out/release.mem"
echo "soak: passed"
