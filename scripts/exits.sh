#!/usr/bin/env bash
# Checks that the program reports failure as failure and stops when asked: SIGINT and SIGTERM
# end a run (headless and in a window) with 128 + the signal after a clean finish, also when
# timeout(1) sends its signal twice; a full or closed stdout, a log file that is no regular file
# or takes no byte, an unwritable report, an unwritable screenshot and a screenshot without a
# window exit non-zero with one clear line; two pictures due in one frame are both written; a headless run opens no audio
# device.
set -euo pipefail
cd "$(dirname "$0")/.."
# The window checks need a display: a virtual one when there is none.
if [ -z "${DISPLAY:-}" ] && [ -z "${EXITS_NO_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 720x1280x24" env EXITS_NO_DISPLAY=1 bash "$0" "$@"
fi
bin=$PWD/build/release/throng
source scripts/scratch.sh  # $out, the data folder and offline settings

fail() { echo "exits: $*" >&2; exit 1; }

# Runs the program with "$@" in the background, waits until its scene has loaded (its first log
# line), sends the signal, and checks the exit code and the clean finish: the stop line and the
# result printed.
signal_check() {
  local sig=$1 want=$2 what=$3
  shift 3
  "$bin" "$@" >"$out/sig.out" 2>"$out/sig.err" &
  local pid=$! i
  for i in $(seq 100); do
    grep -q "Node child count" "$out/sig.err" 2>/dev/null && break
    sleep 0.1
  done
  kill -s "$sig" "$pid"
  set +e
  wait "$pid"
  local rc=$?
  set -e
  [ "$rc" -eq "$want" ] || fail "$what: SIG$sig gave exit code $rc, not $want"
  grep -q "stopped by SIG$sig" "$out/sig.err" || fail "$what: SIG$sig killed the run instead of ending it"
  grep -q "^match: " "$out/sig.out" || fail "$what: SIG$sig: no result printed"
}

signal_check INT 130 headless --headless --seconds 86400
signal_check TERM 143 headless --headless --seconds 86400
if [ -n "${DISPLAY:-}" ]; then
  signal_check INT 130 window
  signal_check TERM 143 window --autoplay
fi

# timeout(1) signals the run and then its whole process group: the echo must not kill the run
# before it prints its result.
set +e
timeout 2 "$bin" --headless --seconds 86400 >"$out/sig.out" 2>"$out/sig.err"
set -e
grep -q "stopped by SIGTERM" "$out/sig.err" || fail "timeout: the second SIGTERM killed the run instead of ending it"
grep -q "^match: " "$out/sig.out" || fail "timeout: no result printed"

# Exit code and a word of the line on stderr for each way a run can fail to do its job.
expect() {
  local want=$1 says=$2
  shift 2
  set +e
  "$@" 2>"$out/err"
  local rc=$?
  set -e
  [ "$rc" -eq "$want" ] || fail "'${*:2}' gave exit code $rc, not $want"
  grep -q -- "$says" "$out/err" || fail "'${*:2}' did not say '$says': $(tail -1 "$out/err")"
}
expect 1 "cannot write to stdout" sh -c "'$bin' --headless --frames 2 >/dev/full"
expect 1 "stdout is closed" sh -c "'$bin' --headless --frames 2 >&-"
expect 2 "needs a window" "$bin" --headless --screenshot "$out/x.png@1"
expect 2 "cannot write the log file" "$bin" --headless --frames 2 --log "$out/no/such/folder/x.log"
expect 2 "--log needs a file name" "$bin" --headless --frames 2 --log ""
expect 2 "is a device" "$bin" --headless --frames 2 --log /dev/full
mkfifo "$out/fifo"
expect 2 "is a FIFO with no reader" timeout 20 "$bin" --headless --frames 2 --log "$out/fifo"
ln -s "$out/elsewhere.log" "$out/link.log"
expect 2 "is a symbolic link" "$bin" --headless --frames 2 --log "$out/link.log"
[ ! -e "$out/elsewhere.log" ] || fail "--log wrote through a symbolic link"
# A file that takes no byte (a full disk): the file size limit is the run's alone, not stderr's.
expect 1 "could not be written in full" bash -c \
  "(trap '' XFSZ; ulimit -f 0; exec '$bin' --headless --frames 2 --log '$out/full.log') 2>&1 >/dev/null | cat >&2
   exit \${PIPESTATUS[0]}"
expect 2 "up to 86400" "$bin" --headless --seconds 1e20
expect 2 "10 to 100000" "$bin" --headless --people 100001
expect 2 "the report '$out/no/such/folder/r.html' could not be written" \
  "$bin" --batch 2 --report "$out/no/such/folder/r.html"
if [ -n "${DISPLAY:-}" ]; then
  expect 1 "cannot write the screenshot '$out/no/such/folder/x.png'" \
    "$bin" --screenshot "$out/no/such/folder/x.png@0.2" >/dev/null
  "$bin" --screenshot "$out/a.png@0.5" --screenshot "$out/b.png@0.5" >/dev/null 2>&1 ||
    fail "a run with two screenshots failed"
  [ -s "$out/a.png" ] && [ -s "$out/b.png" ] || fail "two screenshots due in one frame: not both written"
fi
# SDL's disk driver writes whatever a device plays to a file: a headless run leaves none, a
# window (which has sound) does.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" "$bin" --headless --frames 30 >/dev/null 2>&1
[ ! -e "$out/audio.raw" ] || fail "a headless run opened an audio device"
if [ -n "${DISPLAY:-}" ]; then
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" "$bin" --frames 30 >/dev/null 2>&1
  [ -e "$out/audio.raw" ] || fail "a window opened no audio device, so the headless check proves nothing"
fi
if [ -n "${DISPLAY:-}" ]; then
  # Without a sound card the sound library has its say in the game's one log line, no more.
  "$bin" --frames 10 >/dev/null 2>"$out/err" || fail "a short run in a window failed"
  ! grep -q "^ALSA lib" "$out/err" || fail "ALSA wrote to stderr: $(grep -m1 '^ALSA lib' "$out/err")"
fi
# Replays: a match played in a window (the autopilot's finger and frames of measured length)
# replays to the same JSON headless and in a window, and is kept in the data folder; a replay
# stopped by SIGINT plays back to its last frame; a damaged one is refused with exit code 2.
if [ -n "${DISPLAY:-}" ]; then
  "$bin" --autoplay --window 360x640 --seconds 8 --json >"$out/rec.json" 2>/dev/null ||
    fail "a recorded match in a window failed"
  "$bin" --headless --replay last --json >"$out/rep.json" 2>/dev/null || fail "--replay last failed"
  cmp -s "$out/rec.json" "$out/rep.json" || fail "a window's match replayed headless gave another result"
  "$bin" --replay last --json >"$out/rep.json" 2>/dev/null || fail "--replay last in a window failed"
  cmp -s "$out/rec.json" "$out/rep.json" || fail "a window's match replayed in a window gave another result"
fi
"$bin" --headless --autoplay --seconds 86400 --record "$out/int.replay" --json >"$out/int.json" 2>"$out/int.err" &
pid=$!
for i in $(seq 100); do
  grep -q "Node child count" "$out/int.err" 2>/dev/null && break
  sleep 0.1
done
sleep 1
kill -INT "$pid"
wait "$pid" || true
"$bin" --headless --replay "$out/int.replay" --json >"$out/rep.json" 2>/dev/null ||
  fail "a replay stopped by SIGINT could not be played"
cmp -s "$out/int.json" "$out/rep.json" || fail "a replay stopped by SIGINT gave another result"
head -c 300 "$out/int.replay" >"$out/cut.replay"
expect 2 "the replay '$out/cut.replay' is cut short" "$bin" --headless --replay "$out/cut.replay"
echo "exits: signals, exit codes, failure lines, replays and headless silence passed"
