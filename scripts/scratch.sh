# Sourced by the scripts that run the game: a scratch folder of the script's own ($out, removed
# at exit) holds the data folder, so nothing touches the player's own, and offline settings, as
# CI is: the boot goes straight on to the game scene and no feed is fetched.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export THRONG_DATA_DIR="$out/data"
export THRONG_SETTINGS="$out/settings.json"
bash scripts/offline-settings.sh "$THRONG_SETTINGS"
