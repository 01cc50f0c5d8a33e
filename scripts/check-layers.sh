#!/usr/bin/env bash
# Proves that the build keeps the layers: it plants, one at a time, an include that breaks them
#   - a library header in a game/ file,
#   - another engine folder's header in an engine folder that does not link it (input in render,
#     whose window and events are platform's),
#   - another folder's library header in an engine folder,
# compiles that one file exactly as the build does (its line in compile_commands.json), and
# fails unless the compiler refuses it. Each file is compiled untouched first, so that the
# refusal is the plant's doing, and restored afterwards, whatever happens (a trap).
# Usage: scripts/check-layers.sh [BUILD_DIR]   (default build/release; configure it first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "check-layers: no $db: configure the build first (make release)"; exit 1; }

backup=$(mktemp -d)
planted=""
restore() {
  if [ -n "$planted" ]; then cp -p "$backup/original" "$planted"; planted=""; fi
}
trap 'restore; rm -rf "$backup"' EXIT

# Compiles one source file with the build's own command (syntax only: no object is written).
compile() {
  python3 - "$db" "$PWD/$1" <<'PY'
import json, shlex, subprocess, sys
db, source = sys.argv[1], sys.argv[2]
for entry in json.load(open(db)):
    if entry["file"] == source:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        sys.exit(subprocess.call(args + ["-fsyntax-only"], cwd=entry["directory"]))
print("check-layers: " + source + " is not in the build", file=sys.stderr)
sys.exit(3)
PY
}

# plant FILE LINE EXPECTED: FILE must compile as it is, and fail with LINE put at its top,
# with EXPECTED in the compiler's message.
plant() {
  local file=$1 line=$2 expected=$3 log="$backup/log"
  compile "$file" >"$log" 2>&1 || { echo "check-layers: $file does not compile as it is:"; cat "$log"; exit 1; }
  cp -p "$file" "$backup/original"
  planted=$file
  { echo "$line"; cat "$backup/original"; } >"$file"
  if compile "$file" >"$log" 2>&1; then
    restore
    echo "check-layers: $file compiled with $line planted in it: the layers are not enforced"; exit 1
  fi
  restore
  grep -q -F -- "$expected" "$log" || {
    echo "check-layers: $file with $line failed, but not for the layers:"; head -20 "$log"; exit 1; }
  echo "check-layers: refused as it should be: $line in $file"
}

plant game/scenes/city.cpp '#include <box2d/box2d.h>' 'is a header of box2d::box2d'
plant engine/nav/nav_mesh.cpp '#include "engine/physics/collider.h"' 'engine/physics/collider.h: No such file'
plant engine/nav/nav_mesh.cpp '#include <box2d/box2d.h>' 'is a header of box2d::box2d'
# Render draws: the window's events, and so input, are platform's.
plant engine/render/render_module.cpp '#include "engine/input/input.h"' 'engine/input/input.h: No such file'
echo "check-layers: the build keeps the layers"
