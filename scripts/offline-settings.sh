#!/usr/bin/env bash
# Writes to FILE a copy of the game's settings with the network switched off, so a run's boot
# goes straight on to the game scene and nothing reaches for the promotion feed: the scripts'
# and CI's runs fall at the same moments on any machine.
#   scripts/offline-settings.sh FILE
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: scripts/offline-settings.sh FILE" >&2; exit 2; }
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d["network"]="off"; json.dump(d,open(sys.argv[2],"w"))' \
  config/settings.json "$1"
