#!/usr/bin/env bash
# Plays an autopiloted match in a real window (under a virtual display when there is none) for
# each window shape - a portrait phone, a landscape window and a small window - and checks its
# pictures: the menu, a frame of the match, the verdict of its end (before the first ad opens),
# the result panel, that no two UI elements meet, that no marker covers the player's leader and
# that no letters are under 12 px; in the first seconds, while the crowd gathers, the "+N" of
# people joining shows in one of them.
# The verdict (verdict.png) and the end's first ad (ad.png) are told from the match, and the
# samples scene is pictured (samples.png); in build/screenshots/palette the colour-blind-safe
# looks, and in build/screenshots/dialogs the rating panel and the update dialog (forced and
# not), each told from a match of its size, and the ad test console, for a person to look at.
# The PNGs (and the UI rectangles beside them) stay in build/screenshots/SHAPE for a person to
# look at.
set -euo pipefail
cd "$(dirname "$0")/.."
# A data folder of this run's own: a player's stored skin never changes the pictures.
THRONG_DATA_DIR=$(mktemp -d)
export THRONG_DATA_DIR
trap 'rm -rf "$THRONG_DATA_DIR"' EXIT
# Offline: the boot goes straight on to the game, so the pictures fall at the same moments.
export THRONG_SETTINGS="$THRONG_DATA_DIR/settings.json"
bash scripts/offline-settings.sh "$THRONG_SETTINGS"
bin=build/release/throng
check=build/release/tools/throng_check_screenshots
[ -x "$check" ] || check=$(find build/release -name throng_check_screenshots -type f | head -n 1)
root=build/screenshots
shapes=${SHAPES:-"portrait:720x1280 landscape:1280x720 small:360x640"}
status=0

for shape in $shapes; do
  name=${shape%%:*}
  size=${shape#*:}
  shots="$root/$name"
  mkdir -p "$shots"
  rm -rf "$shots"/*.png "$shots"/*.rects "$shots/data"
  gathering=()
  for t in 4 5 6 7; do gathering+=(--screenshot "$shots/gathering-$t.png@$t"); done
  # Each shape starts from no stored preferences (the best score, the skin): the same pictures
  # on any machine, and the player's own preferences untouched.
  mkdir -p "$shots/data"
  # Seed 4's match runs to its time-out in every shape, so that its verdict comes at 60 s; a
  # change of play that ends it sooner fails the verdict check: pick another (SEED=N tries one).
  run=("$bin" --autoplay --seed "${SEED:-4}" --window "$size"
       --screenshot "$shots/menu.png@0.3"
       --screenshot "$shots/match.png@${MID_SECONDS:-25}"
       --screenshot "$shots/verdict.png@61.2"
       --screenshot "$shots/ad.png@63"
       --screenshot "$shots/result.png@71"
       "${gathering[@]}"
       --log "$shots/match.log"
       --record "$shots/match.replay")
  echo "== $name ($size)"
  if [ -n "${DISPLAY:-}" ]; then
    THRONG_DATA_DIR="$shots/data" "${run[@]}" >"$shots/result.txt" 2>/dev/null
  else
    # The virtual screen holds the largest window of any shape.
    THRONG_DATA_DIR="$shots/data" xvfb-run -a -s "-screen 0 1280x1280x24" "${run[@]}" >"$shots/result.txt" 2>/dev/null
  fi
  cat "$shots/result.txt"
  sample=("$bin" --scene Samples --window "$size" --screenshot "$shots/samples.png@3")
  if [ -n "${DISPLAY:-}" ]; then
    THRONG_DATA_DIR="$shots/data" "${sample[@]}" >/dev/null 2>&1 || status=1
  else
    THRONG_DATA_DIR="$shots/data" xvfb-run -a -s "-screen 0 1280x1280x24" "${sample[@]}" >/dev/null 2>&1 || status=1
  fi
  [ -s "$shots/samples.png" ] || { echo "screenshots: no picture of the samples scene"; status=1; }
  "$check" "$shots/menu.png" "$shots/match.png" "$shots/result.png" || status=1
  # The verdict is up before the end's first ad opens.
  verdictAt=$(sed -n 's/^\[ *\([0-9.]*\)\] info: verdict: .*/\1/p' "$shots/match.log" | head -n 1)
  adAt=$(sed -n 's/^\[ *\([0-9.]*\)\] info: HandleInterstitialOpened.*/\1/p' "$shots/match.log" | head -n 1)
  if ! awk -v v="${verdictAt:-}" -v a="${adAt:-}" -v shot=61.2 \
      'BEGIN { exit !(v != "" && a != "" && v + 0 <= shot && shot < a + 0) }'; then
    echo "screenshots: verdict.png is not of the verdict before the ad (verdict at ${verdictAt:-never}, ad at ${adAt:-never})"
    status=1
  fi
  if grep -qP '^Feedback Canvas\tGain\t' "$shots"/gathering-*.png.rects 2>/dev/null; then
    echo "ok   a \"+N\" of people joining shows while the crowd gathers"
  else
    echo "FAIL no \"+N\" of people joining in the first seconds ($shots/gathering-*.png)"
    status=1
  fi
  "$check" --differs-from "$shots/match.png" "verdict:$shots/verdict.png" "ad:$shots/ad.png" || status=1
done
# The colour-blind-safe palette, on the portrait phone, for a person to look at: the menu with
# its palette button and a frame of the match in the safe looks (build/screenshots/palette).
palette="$root/palette"
mkdir -p "$palette/data"
rm -f "$palette"/*.png "$palette"/*.rects
sed -e 's/"colourSafePalette": false/"colourSafePalette": true/' "$THRONG_SETTINGS" >"$THRONG_DATA_DIR/settings-palette.json"
paletteRun=(env THRONG_SETTINGS="$THRONG_DATA_DIR/settings-palette.json" THRONG_DATA_DIR="$palette/data" "$bin" --autoplay
            --seed "${SEED:-1}" --window 720x1280 --seconds 26 --screenshot "$palette/menu.png@0.3"
            --screenshot "$palette/match.png@${MID_SECONDS:-25}")
if [ -n "${DISPLAY:-}" ]; then "${paletteRun[@]}" >/dev/null 2>&1; else xvfb-run -a -s "-screen 0 720x1280x24" "${paletteRun[@]}" >/dev/null 2>&1; fi
for f in menu match; do
  [ -s "$palette/$f.png" ] || { echo "screenshots: palette/$f.png was not written"; status=1; }
done

# The update dialog, forced and not, raised by records that ask for it, and the ad test console.
extra="$root/dialogs"
mkdir -p "$extra"
rm -rf "$extra"/*.png
for kind in plain forced; do
  forced=false
  [ "$kind" = forced ] && forced=true
  sed -e 's/"UpdateIsShow": false/"UpdateIsShow": true/' -e "s/\"UpdateIsForced\": false/\"UpdateIsForced\": $forced/" \
    config/backend_records.json >"$THRONG_DATA_DIR/records-$kind.json"
  sed -e "s|\"backendRecordsFile\": \"\"|\"backendRecordsFile\": \"$THRONG_DATA_DIR/records-$kind.json\"|" \
    "$THRONG_SETTINGS" >"$THRONG_DATA_DIR/settings-$kind.json"
  dialog=(env THRONG_SETTINGS="$THRONG_DATA_DIR/settings-$kind.json" "$bin" --autoplay --seed 1 --window 720x1280
          --seconds 2 --screenshot "$extra/update-$kind.png@1.5")
  if [ -n "${DISPLAY:-}" ]; then "${dialog[@]}" >/dev/null 2>&1; else xvfb-run -a -s "-screen 0 720x1280x24" "${dialog[@]}" >/dev/null 2>&1; fi
done
# The rating panel, between the ads and the result panel, from a record whose odds offer it at
# every end (the shipped odds leave it to the seed's draw); its match picture is the one the
# panels of this size are told from (a seed whose match runs to its time-out, so that the panel is
# up at 69 s).
sed -e 's/"feedbackProbability": 3/"feedbackProbability": 1/' config/backend_records.json >"$THRONG_DATA_DIR/records-rating.json"
sed -e "s|\"backendRecordsFile\": \"\"|\"backendRecordsFile\": \"$THRONG_DATA_DIR/records-rating.json\"|" \
  "$THRONG_SETTINGS" >"$THRONG_DATA_DIR/settings-rating.json"
rating=(env THRONG_SETTINGS="$THRONG_DATA_DIR/settings-rating.json" "$bin" --autoplay --seed "${SEED:-4}" --window 720x1280
        --seconds 70 --screenshot "$extra/match.png@25" --screenshot "$extra/rating.png@69")
if [ -n "${DISPLAY:-}" ]; then "${rating[@]}" >/dev/null 2>&1; else xvfb-run -a -s "-screen 0 720x1280x24" "${rating[@]}" >/dev/null 2>&1; fi
console=("$bin" --scene AdsConsole --window 720x1280 --seconds 2 --screenshot "$extra/ads-console.png@1.5")
if [ -n "${DISPLAY:-}" ]; then "${console[@]}" >/dev/null 2>&1; else xvfb-run -a -s "-screen 0 720x1280x24" "${console[@]}" >/dev/null 2>&1; fi
for f in update-plain update-forced ads-console match rating; do
  [ -s "$extra/$f.png" ] || { echo "screenshots: $f.png was not written"; status=1; }
done
"$check" --differs-from "$extra/match.png" "card:$extra/rating.png" "card:$extra/update-plain.png" \
  "card:$extra/update-forced.png" || status=1

# The promotion page over the menu and its icon, from the sample feed served on 127.0.0.1, for a
# person to look at (it needs a network interface up besides loopback, as a device would).
promo="$root/promo"
mkdir -p "$promo/data"
rm -f "$promo"/*.png
promoRun=("$bin" --seed "${SEED:-4}" --window 720x1280 --screenshot "$promo/icon.png@3" --screenshot "$promo/page.png@6")
echo "== promotion (720x1280)"
if [ -n "${DISPLAY:-}" ]; then
  THRONG_DATA_DIR="$promo/data" PORT=${PROMO_PORT:-8765} bash scripts/serve-feed.sh run "${promoRun[@]}" >/dev/null 2>&1 || status=1
else
  THRONG_DATA_DIR="$promo/data" PORT=${PROMO_PORT:-8765} bash scripts/serve-feed.sh run \
    xvfb-run -a -s "-screen 0 720x1280x24" "${promoRun[@]}" >/dev/null 2>&1 || status=1
fi
[ -s "$promo/page.png" ] || { echo "screenshots: no promotion page picture"; status=1; }
if [ "$status" -ne 0 ]; then
  echo "screenshots: a check failed; pictures in $root"
  exit 1
fi
echo "screenshots: checked; pictures in $root"
