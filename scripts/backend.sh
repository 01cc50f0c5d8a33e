#!/usr/bin/env bash
# A real Parse Server on PostgreSQL, both on 127.0.0.1 on free ports, data in a temporary folder.
#
#   scripts/backend.sh start         install what is missing, start both, wait until ready
#   scripts/backend.sh seed          create the records of config/backend_records.json, lock the tables
#   scripts/backend.sh stop          stop both and remove their folder
#   scripts/backend.sh env           print the exports that point the tests and the game at it
#   scripts/backend.sh run CMD...    start, seed, run CMD with those exports, stop (also on failure)
#
# The master key is made afresh for each start and stays in the run folder. THRONG_SETTINGS
# in the exports names a settings file for playing against the server:
#   eval "$(scripts/backend.sh env)"; build/release/throng
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tools="$root/tools/backend"
state="$root/build/backend/state.env"
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"

log() { echo "backend: $*" >&2; }

# npm and node keep their caches and files under build/backend, never in the user's HOME.
export npm_config_cache="$root/build/backend/npm-cache" npm_config_update_notifier=false
node_home="$root/build/backend/home"

deps() {
  if [ -z "$pgbin" ] || ! command -v npm >/dev/null; then
    bash "$root/scripts/deps.sh" backend
    pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)"
  fi
  # The lock file pins every package; install again only when it changed.
  if [ ! -f "$tools/node_modules/.throng-lock" ] || ! cmp -s "$tools/package-lock.json" "$tools/node_modules/.throng-lock"; then
    log "npm ci"
    mkdir -p "$node_home"
    (cd "$tools" && HOME="$node_home" npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    cp "$tools/package-lock.json" "$tools/node_modules/.throng-lock"
  fi
}

# Whether the server answers its health check (never through a proxy).
healthy() {
  python3 - "$1" <<'PY' 2>/dev/null
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
sys.exit(0 if b'"ok"' in opener.open(sys.argv[1] + "/health", timeout=2).read() else 1)
PY
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# PostgreSQL refuses to run as root: then the folder belongs to, and the server runs as, postgres.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start() {
  if [ -f "$state" ]; then
    # shellcheck disable=SC1090
    . "$state"
    if kill -0 "$THRONG_BACKEND_NODE_PID" 2>/dev/null; then log "already running at $THRONG_BACKEND_URL"; return; fi
    stop
  fi
  deps
  local dir pgport port
  dir="$(mktemp -d /tmp/throng-backend.XXXXXX)"
  chmod 755 "$dir"
  mkdir -p "$dir/pg" && [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pg"
  pgport="$(free_port)"
  as_pg "$pgbin/initdb" -D "$dir/pg/data" -U throng --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_pg "$pgbin/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/postgres.log" -w -t 30 \
    -o "-h 127.0.0.1 -p $pgport -k $dir/pg -c fsync=off -c full_page_writes=off" start >/dev/null

  port="$(free_port)"
  local app="throng" master rest
  master="$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  rest="$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  local url="http://127.0.0.1:$port/parse"
  (umask 077; cat >"$dir/parse.json" <<JSON
{
  "appId": "$app", "masterKey": "$master", "restAPIKey": "$rest",
  "databaseURI": "postgres://throng@127.0.0.1:$pgport/postgres",
  "port": $port, "host": "127.0.0.1", "mountPath": "/parse", "serverURL": "$url",
  "masterKeyIps": ["127.0.0.1", "::1"], "allowCustomObjectId": true, "logLevel": "error", "logsFolder": "$dir/logs",
  "enableInsecureAuthAdapters": false
}
JSON
  )
  (cd "$tools" || exit 1
   HOME="$dir" PARSE_SERVER_TELEMETRY=false PARSE_SERVER_LOGS_FOLDER="$dir/logs" nohup node node_modules/parse-server/bin/parse-server "$dir/parse.json" \
     >"$dir/parse.log" 2>&1 </dev/null &
   echo $! >"$dir/node.pid")
  (umask 077; cat >"$dir/settings.json" <<JSON
{
  "backend": "parse",
  "backendServerUrl": "$url",
  "backendApplicationId": "$app",
  "backendRestKey": "$rest"
}
JSON
  )
  mkdir -p "$(dirname "$state")"
  (umask 077; cat >"$state" <<ENV
THRONG_BACKEND_DIR=$dir
THRONG_BACKEND_URL=$url
THRONG_BACKEND_APP_ID=$app
THRONG_BACKEND_REST_KEY=$rest
THRONG_BACKEND_MASTER_KEY=$master
THRONG_BACKEND_NODE_PID=$(cat "$dir/node.pid")
THRONG_BACKEND_PG_PORT=$pgport
THRONG_SETTINGS=$dir/settings.json
ENV
  )
  local t0=$SECONDS
  until healthy "$url"; do
    if ! kill -0 "$(cat "$dir/node.pid")" 2>/dev/null || [ $((SECONDS - t0)) -gt 60 ]; then
      log "the server did not start:"; tail -n 30 "$dir/parse.log" >&2; stop; exit 1
    fi
    sleep 0.1
  done
  log "ready at $url (PostgreSQL on 127.0.0.1:$pgport)"
}

load() {
  [ -f "$state" ] || { log "not running (scripts/backend.sh start)"; exit 1; }
  # shellcheck disable=SC1090
  . "$state"
}

seed() {
  load
  THRONG_BACKEND_URL="$THRONG_BACKEND_URL" THRONG_BACKEND_APP_ID="$THRONG_BACKEND_APP_ID" \
    THRONG_BACKEND_MASTER_KEY="$THRONG_BACKEND_MASTER_KEY" THRONG_BACKEND_REST_KEY="$THRONG_BACKEND_REST_KEY" HOME="$THRONG_BACKEND_DIR" node "$tools/seed.mjs" "$root/config/backend_records.json" >&2
}

stop() {
  [ -f "$state" ] || return 0
  # shellcheck disable=SC1090
  . "$state"
  kill "$THRONG_BACKEND_NODE_PID" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$THRONG_BACKEND_NODE_PID" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$THRONG_BACKEND_NODE_PID" 2>/dev/null || true
  [ -d "$THRONG_BACKEND_DIR/pg/data" ] && as_pg "$pgbin/pg_ctl" -D "$THRONG_BACKEND_DIR/pg/data" -m immediate -w stop >/dev/null 2>&1 || true
  case "$THRONG_BACKEND_DIR" in /tmp/throng-backend.*) rm -rf "$THRONG_BACKEND_DIR" ;; esac
  rm -f "$state"
  log "stopped"
}

env_lines() {
  load
  for k in THRONG_BACKEND_URL THRONG_BACKEND_APP_ID THRONG_BACKEND_REST_KEY THRONG_SETTINGS; do
    echo "export $k=${!k}"
  done
}

case "${1:-}" in
  deps) deps ;;
  start) start ;;
  seed) seed ;;
  stop) stop ;;
  env) env_lines ;;
  run)
    shift
    start
    trap stop EXIT
    trap 'exit 130' INT TERM
    seed
    load
    # The tests get the address and the keys; THRONG_SETTINGS stays unset, so the tests read
    # the shipped settings as everywhere else.
    THRONG_BACKEND_URL="$THRONG_BACKEND_URL" THRONG_BACKEND_APP_ID="$THRONG_BACKEND_APP_ID" \
      THRONG_BACKEND_REST_KEY="$THRONG_BACKEND_REST_KEY" "$@"
    ;;
  *) sed -n '2,12p' "$0" >&2; exit 2 ;;
esac
