#!/usr/bin/env bash
# Serves the sample promotion feed and its pictures (config/promo/) on 127.0.0.1, and writes a
# settings file whose channel reads it, so that the promotion page and icon show in a local game:
#   scripts/serve-feed.sh                 # serves until stopped (Ctrl-C)
#   THRONG_SETTINGS=build/promo-settings.json make play    # in another terminal
#   scripts/serve-feed.sh run CMD...      # serves while CMD runs, with THRONG_SETTINGS set for it
# PORT (default 8765) picks the port.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${PORT:-8765}
address="http://127.0.0.1:$port"
root=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
cp config/promo/*.png "$root/"
sed "s|ADDRESS|$address|g" config/promo/feed.xml >"$root/feed.xml"

# The shipped settings with the last channel pointed at the local feed and chosen.
mkdir -p build
settings=build/promo-settings.json
python3 - config/settings.json "$settings" "$address/feed.xml" <<'PY'
import json, sys
src, dst, feed = sys.argv[1:4]
d = json.load(open(src))
urls = list(d.get("promoFeedUrls", []))
while len(urls) < 5:
    urls.append(feed)
urls[4] = feed
d["promoFeedUrls"] = urls
d["promoChannel"] = 4
d["network"] = "auto"
json.dump(d, open(dst, "w"), indent=2)
PY

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root" >/dev/null 2>&1 &
server=$!
# Ready once it answers.
for _ in $(seq 1 100); do
  if python3 -c "import urllib.request,sys; urllib.request.urlopen(sys.argv[1], timeout=1)" "$address/feed.xml" 2>/dev/null; then
    break
  fi
  sleep 0.05
done
echo "serve-feed: $address/feed.xml; settings in $settings"

if [ "${1:-}" = run ]; then
  shift
  THRONG_SETTINGS="$PWD/$settings" "$@"
else
  echo "serve-feed: THRONG_SETTINGS=$settings make play   (Ctrl-C here to stop)"
  wait "$server"
fi
