#!/usr/bin/env bash
# A one-node Slurm cluster on 127.0.0.1 (munged, slurmctld, slurmd) for running the cluster batch
# here: every file in a temporary folder, free ports, nothing of the machine's own Slurm or munge
# touched.
#
#   scripts/slurm-local.sh start         install what is missing, start the three, wait for the node
#   scripts/slurm-local.sh stop          stop them and remove their folder
#   scripts/slurm-local.sh env           print the export that points sbatch and friends at it
#   scripts/slurm-local.sh run CMD...    start, run CMD with that export, stop (also on failure or a signal)
#
# SLURM_CPUS=N gives the node N CPUs (default: the cores here); each array task takes one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
state="$root/build/slurm/state.env"

log() { echo "slurm-local: $*" >&2; }

deps() {
  if ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null || ! command -v munged >/dev/null ||
    ! command -v mungekey >/dev/null; then
    bash "$root/scripts/deps.sh" cluster
  fi
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Whether a process runs (an exited one not yet reaped does not).
alive() {
  local stat
  stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ "$stat" != Z* ]]
}

# Ends the process a pid file names, if it is still there, and waits for it.
end_pid_file() {
  local file=$1 pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file" 2>/dev/null || true)
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do alive "$pid" || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}

start() {
  if [ -f "$state" ]; then
    # shellcheck disable=SC1090
    . "$state"
    if [ -f "$SLURM_LOCAL_DIR/slurmctld.pid" ] && alive "$(cat "$SLURM_LOCAL_DIR/slurmctld.pid")"; then
      log "already running ($SLURM_CONF)"
      return
    fi
    stop
  fi
  deps
  [ "$(id -u)" -eq 0 ] || { log "needs root: slurmd starts each job as the user that submitted it"; exit 1; }
  local dir cpus ctld_port d_port
  dir="$(mktemp -d /tmp/throng-slurm.XXXXXX)"
  mkdir -p "$(dirname "$state")"
  # The state is written first, so that a failed start still stops what it started.
  printf 'SLURM_LOCAL_DIR=%s\nSLURM_CONF=%s\n' "$dir" "$dir/slurm.conf" >"$state"
  # munged wants its socket's folders open to all for lookup, its key in a folder of its own.
  chmod 711 "$dir"
  mkdir -p "$dir/munge" "$dir/key" "$dir/state" "$dir/spool"
  chmod 755 "$dir/munge"
  chmod 700 "$dir/key"
  mungekey -c -k "$dir/key/munge.key" >/dev/null 2>&1
  chmod 400 "$dir/key/munge.key"
  munged --key-file="$dir/key/munge.key" --socket="$dir/munge/munge.sock" --pid-file="$dir/munge/munged.pid" \
    --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" ||
    { log "munged did not start:"; tail -n 20 "$dir/munge/munged.log" >&2 || true; stop; exit 1; }

  cpus=${SLURM_CPUS:-$(nproc)}
  ctld_port=$(free_port)
  d_port=$(free_port)
  while [ "$d_port" = "$ctld_port" ]; do d_port=$(free_port); done
  cat >"$dir/slurm.conf" <<CONF
ClusterName=throng
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.sock
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
SchedulerParameters=sched_interval=2
# A cancelled job is signalled, then killed 5 s later.
KillWait=5
# Finished jobs stay visible (scontrol show job) long enough for the merge to ask how they ended.
MinJobAge=600
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=throng Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
  slurmctld -f "$dir/slurm.conf" ||
    { log "slurmctld did not start:"; tail -n 20 "$dir/slurmctld.log" >&2 || true; stop; exit 1; }
  slurmd -f "$dir/slurm.conf" -N localhost ||
    { log "slurmd did not start:"; tail -n 20 "$dir/slurmd.log" >&2 || true; stop; exit 1; }
  local t0=$SECONDS
  until SLURM_CONF="$dir/slurm.conf" sinfo -h -o %T 2>/dev/null | grep -qx idle; do
    if [ $((SECONDS - t0)) -gt 60 ]; then
      log "the node did not come up:"; tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" >&2 || true; stop; exit 1
    fi
    sleep 0.2
  done
  log "ready: $cpus CPUs, slurmctld on 127.0.0.1:$ctld_port (SLURM_CONF=$dir/slurm.conf)"
}

stop() {
  [ -f "$state" ] || return 0
  # shellcheck disable=SC1090
  . "$state"
  # Jobs first, while the controller can still end them.
  if [ -f "$SLURM_LOCAL_DIR/slurmctld.pid" ]; then SLURM_CONF="$SLURM_CONF" scancel --full --quiet -u "$(id -un)" 2>/dev/null || true; fi
  end_pid_file "$SLURM_LOCAL_DIR/slurmd.pid"
  end_pid_file "$SLURM_LOCAL_DIR/slurmctld.pid"
  end_pid_file "$SLURM_LOCAL_DIR/munge/munged.pid"
  case "$SLURM_LOCAL_DIR" in /tmp/throng-slurm.*) rm -rf "$SLURM_LOCAL_DIR" ;; esac
  rm -f "$state"
  log "stopped"
}

env_lines() {
  [ -f "$state" ] || { log "not running (scripts/slurm-local.sh start)"; exit 1; }
  # shellcheck disable=SC1090
  . "$state"
  echo "export SLURM_CONF=$SLURM_CONF"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env) env_lines ;;
  run)
    shift
    [ $# -gt 0 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
    child=""
    trap stop EXIT
    # A signal ends the command first, then the cluster (the EXIT trap).
    on_signal() {
      [ -z "$child" ] || { kill -TERM "$child" 2>/dev/null; wait "$child" 2>/dev/null; }
      exit "$1"
    }
    trap 'on_signal 130' INT
    trap 'on_signal 143' TERM
    start
    # shellcheck disable=SC1090
    . "$state"
    # In the background, so that the shell hears a signal at once instead of after the command.
    SLURM_CONF="$SLURM_CONF" "$@" <&0 &
    child=$!
    rc=0
    wait "$child" || rc=$?
    child=""
    exit "$rc"
    ;;
  *) sed -n '2,12p' "$0" >&2; exit 2 ;;
esac
