#!/usr/bin/env bash
# The cluster batch on a real one-node Slurm cluster (scripts/slurm-local.sh), offline:
#  1. 2,000 small, fast matches (4 leaders, 40 people, 10 frames a second) as 4 array tasks on
#     2 CPUs: the merged rows must be byte for byte those of one local --batch of the same seeds;
#  2. a batch whose task 2 is cancelled mid-way (scancel) and task 4 cancelled too: the merge shows
#     their seeds as failed rows (the rows task 2 had played kept) and exits 1, never a shorter
#     table presented as whole.
#   scripts/cluster-check.sh          (builds build/release/throng when it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/scratch.sh
export TMPDIR="$out/tmp"
mkdir -p "$TMPDIR"
[ -x build/release/throng ] || make release >/dev/null

log() { echo "cluster-check: $*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

export SLURM_CPUS=${SLURM_CPUS:-2}
# shellcheck disable=SC2016
bash scripts/slurm-local.sh run bash -c '
set -euo pipefail
out=$1
fail() { echo "cluster-check: FAIL: $*" >&2; exit 1; }
small=(--batch 2000 --seed 1 --leaders 4 --people 40 --fps 10)

t0=$SECONDS
rc=0
bash scripts/cluster-batch.sh --slices 4 --dir "$out/whole" -- "${small[@]}" --json >"$out/cluster.json" || rc=$?
[ "$rc" -eq 0 ] || fail "the cluster batch exited $rc"
echo "cluster-check: 2000 matches on 4 array tasks in $((SECONDS - t0)) s" >&2
t0=$SECONDS
build/release/throng "${small[@]}" --json --jobs 2 >"$out/local.json" 2>/dev/null
echo "cluster-check: the same seeds in one local batch in $((SECONDS - t0)) s" >&2
cmp -s "$out/local.json" "$out/cluster.json" || fail "the merged rows differ from the local batch ($(cmp "$out/local.json" "$out/cluster.json" 2>&1 | head -n1))"
[ "$(grep -c "\"status\":\"ok\"" "$out/cluster.json")" -eq 2000 ] || fail "not every match was played"
echo "cluster-check: the merged rows are byte for byte those of the local batch" >&2

# Slower matches, so that a task is surely mid-way when it is cancelled.
cut=(--batch 200 --seed 1 --leaders 10 --people 100)
rc=0
bash scripts/cluster-batch.sh --slices 4 --dir "$out/cut" -- "${cut[@]}" --json >"$out/cut.json" 2>"$out/cut.log" &
batch=$!
t0=$SECONDS
until array=$(grep -o "array job [0-9]*" "$out/cut.log" 2>/dev/null | cut -d" " -f3) && [ -n "$array" ]; do
  [ $((SECONDS - t0)) -lt 60 ] || fail "the array was not submitted"; sleep 0.1
done
# Task 4 waits for a CPU (2 for 4 tasks): cancelled before it starts, it leaves no rows at all.
scancel "${array}_4"
until grep -q "^batch: " "$out/cut/slice.2.log" 2>/dev/null; do
  [ $((SECONDS - t0)) -lt 120 ] || fail "task 2 did not start"; sleep 0.1
done
scancel "${array}_2"
wait "$batch" || rc=$?
[ "$rc" -eq 1 ] || fail "the merge of a cancelled batch exited $rc, not 1"
python3 - "$out/cut.json" <<PY || fail "the merged rows of the cancelled batch are not as they should be"
import json, sys
rows = json.load(open(sys.argv[1]))
assert [r["seed"] for r in rows] == list(range(1, 201)), "not every seed, in order"
part = lambda k: rows[(k - 1) * 50:k * 50]
for k in (1, 3):
    assert all(r["status"] == "ok" for r in part(k)), f"slice {k} has failed rows"
two = part(2)
assert any(r["status"] == "ok" for r in two), "task 2 kept none of the rows it played"
assert any(r["status"] == "stopped" and "SIGTERM" in r["detail"] for r in two), "task 2 has no stopped rows"
assert all(r["status"] == "ok" or "SIGTERM" in r["detail"] for r in two)
four = part(4)
assert all(r["status"] != "ok" for r in four), "task 4 played"
print("cluster-check: task 2 cancelled after %d of 50 matches; task 4: %s" %
      (sum(r["status"] == "ok" for r in two), four[0]["detail"]), file=sys.stderr)
PY
table=$(build/release/throng --merge "$out"/cut/rows.{1,2,3,4} 2>/dev/null) && fail "the merge of failed rows exited 0"
grep -Eq "^matches: [0-9]+ played, [1-9][0-9]* failed" <<<"$table" || fail "the merged table does not say its failed rows"
echo "cluster-check: a cancelled task shows as failed rows, and the merge exits 1" >&2
' cluster-check "$out" || fail "see above"
log "passed"
