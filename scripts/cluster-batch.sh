#!/usr/bin/env bash
# Plays a batch on a Slurm cluster: a job array with one task per slice of the seeds (each task
# a `throng --batch ... --slice K/N`), then a merge job that starts when every task has ended,
# however it ended (--dependency=afterany), and prints the batch's table as one local batch would.
# Waits for both and prints what the merge printed; exits with the merge's code (1 when a row
# failed, a task's rows lost included).
#
#   scripts/cluster-batch.sh [--slices N] [--cpus-per-task C] [--dir DIR] [--throng BIN]
#                            [--partition P] [--time T] [--] BATCH OPTIONS...
#
#   --slices N         array tasks (default 4); at most the batch's matches
#   --cpus-per-task C  CPUs each task asks for; its batch runs that many --jobs unless told (default 1)
#   --dir DIR          a folder every node sees, for the rows and logs (default: a new one under
#                      build/cluster/); it is kept, so the rows can be merged again
#   --throng BIN       the program the tasks run (default build/release/throng)
#   --partition P, --time T   passed to sbatch
# BATCH OPTIONS are throng's: --batch N and the rest of the batch's; --json, --csv and
# --report FILE go to the merge. Slurm's commands must reach the cluster (SLURM_CONF, or
# scripts/slurm-local.sh run for a one-node cluster here).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

log() { echo "cluster-batch: $*" >&2; }
usage() { sed -n '2,21p' "$0" >&2; exit 2; }

slices=4 cpus=1 dir="" throng="$root/build/release/throng" sbatch_extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --slices) slices=${2:?--slices needs a number}; shift 2 ;;
    --cpus-per-task) cpus=${2:?--cpus-per-task needs a number}; shift 2 ;;
    --dir) dir=${2:?--dir needs a folder}; shift 2 ;;
    --throng) throng=${2:?--throng needs a program}; shift 2 ;;
    --partition | --time) sbatch_extra+=("$1=${2:?$1 needs a value}"); shift 2 ;;
    --) shift; break ;;
    -h | --help) usage ;;
    *) break ;;
  esac
done
[[ "$slices" =~ ^[1-9][0-9]*$ ]] || { log "--slices needs a whole number from 1, got '$slices'"; usage; }
[[ "$cpus" =~ ^[1-9][0-9]*$ ]] || { log "--cpus-per-task needs a whole number from 1, got '$cpus'"; usage; }
[ -x "$throng" ] || { log "no program at $throng (make release builds it)"; exit 1; }
throng="$(cd "$(dirname "$throng")" && pwd)/$(basename "$throng")"
command -v sbatch >/dev/null || { log "no sbatch here: Slurm's commands are needed (scripts/slurm-local.sh)"; exit 1; }

# The batch's own options go to every slice; what prints goes to the merge.
slice_args=() merge_args=() jobs_given=""
while [ $# -gt 0 ]; do
  case "$1" in
    --json | --csv) merge_args+=("$1"); shift ;;
    --report)
      [ $# -ge 2 ] || { log "--report needs a file name"; exit 2; }
      # The merge job runs elsewhere: the page's path must not depend on where.
      case "$2" in /*) merge_args+=("$1" "$2") ;; *) merge_args+=("$1" "$PWD/$2") ;; esac
      shift 2 ;;
    --slice | --slice-failed | --merge) log "$1 is this script's to give"; exit 2 ;;
    --jobs) jobs_given=1; slice_args+=("$1"); shift ;;
    *) slice_args+=("$1"); shift ;;
  esac
done
[ -n "$jobs_given" ] || slice_args+=(--jobs "$cpus")

# The command line is checked here, before anything is submitted: a slice that plays nothing
# parses it as every task would.
rc=0
check=$("$throng" "${slice_args[@]}" --slice "1/$slices" --slice-failed "a check" 2>&1 >/dev/null) || rc=$?
if [ "$rc" -eq 2 ]; then
  printf '%s\n' "$check" | grep -m1 '^throng: ' >&2 || printf '%s\n' "$check" >&2
  exit 2
fi

if [ -z "$dir" ]; then
  mkdir -p "$root/build/cluster"
  dir="$(mktemp -d "$root/build/cluster/run.XXXXXX")"
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
rm -f "$dir"/rows.* "$dir/merge.rc" "$dir/merged.out"

quoted() { [ $# -eq 0 ] || printf ' %q' "$@"; }
cat >"$dir/slice.sh" <<SCRIPT
#!/usr/bin/env bash
dir=$(printf %q "$dir")
# One array task: slice \$SLURM_ARRAY_TASK_ID of $slices. Its rows become rows.K only once the
# batch has written them whole (played, failed or stopped), so a task killed on the way leaves none.
k=\$SLURM_ARRAY_TASK_ID
# A cancel signals this shell too: it waits for the batch to stop and write its rows.
trap 'echo "slice \$k: stopped by Slurm" >&2' TERM INT
$(quoted "$throng")$(quoted "${slice_args[@]}") --slice "\$k/$slices" >"\$dir/rows.\$k.part" 2>"\$dir/slice.\$k.log"
rc=\$?
case \$rc in 0 | 1 | 130 | 143) mv -f "\$dir/rows.\$k.part" "\$dir/rows.\$k" ;; esac
exit \$rc
SCRIPT
cat >"$dir/merge.sh" <<SCRIPT
#!/usr/bin/env bash
dir=$(printf %q "$dir")
# The merge, once every task of array job \$1 has ended: a task that left no rows (cancelled
# before it ran, killed, its node lost) counts as failed rows, never as seeds left out.
array=\$1
files=()
for k in \$(seq 1 $slices); do
  if [ ! -f "\$dir/rows.\$k" ]; then
    # A task cancelled before it started has no record of its own left to ask.
    state=\$(scontrol -o show job "\${array}_\$k" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | head -n1 | cut -d= -f2)
    why="its Slurm task \${array}_\$k left no rows (it never ran, or was killed)"
    [ -z "\$state" ] || why="its Slurm task \${array}_\$k ended \$state and left no rows"
    $(quoted "$throng")$(quoted "${slice_args[@]}") --slice "\$k/$slices" --slice-failed "\$why" >"\$dir/rows.\$k" 2>/dev/null
  fi
  files+=("\$dir/rows.\$k")
done
$(quoted "$throng") --merge "\${files[@]}"$(quoted "${merge_args[@]}")
rc=\$?
echo \$rc >"\$dir/merge.rc"
exit \$rc
SCRIPT
chmod +x "$dir/slice.sh" "$dir/merge.sh"

array="" merge=""
cancel() {
  [ -n "$array$merge" ] && scancel $array $merge 2>/dev/null || true
}
trap 'cancel; exit 130' INT
trap 'cancel; exit 143' TERM

array=$(sbatch --parsable --job-name=throng-slices --array="1-$slices" --cpus-per-task="$cpus" \
  "${sbatch_extra[@]}" --output="$dir/task.%a.out" "$dir/slice.sh")
array=${array%%;*}
merge=$(sbatch --parsable --job-name=throng-merge --dependency="afterany:$array" "${sbatch_extra[@]}" \
  --output="$dir/merged.out" --error="$dir/merge.log" "$dir/merge.sh" "$array")
merge=${merge%%;*}
log "array job $array ($slices tasks), merge job $merge; rows and logs in $dir"

# Until neither job is pending or running; a controller that stops answering for a minute ends the wait.
silent=0
while [ "$silent" -lt 60 ]; do
  if left=$(squeue -h -j "$array,$merge" -o %i 2>/dev/null); then
    [ -n "$left" ] || break
    silent=0
  else
    silent=$((silent + 1))
  fi
  sleep 1
done
array="" merge=""

[ -f "$dir/merge.log" ] && grep -v '^$' "$dir/merge.log" >&2 || true
if [ ! -f "$dir/merge.rc" ]; then
  log "the merge job ended without merging (see $dir)"
  exit 1
fi
cat "$dir/merged.out"
exit "$(cat "$dir/merge.rc")"
