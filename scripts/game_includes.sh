#!/usr/bin/env bash
# The folder-to-folder include matrix of game/: row = the including folder, column = the
# included folder, cell = how many #include lines (a folder's includes of itself on the
# diagonal).
#   scripts/game_includes.sh [ROOT]          print the matrix (ROOT: a checkout; default this one)
#   scripts/game_includes.sh --check [ROOT]  also fail when two folders include each other, or
#                                            when match/ includes any other game folder
set -euo pipefail
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/game"
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
declare -A n
for from in $folders; do
  while IFS= read -r to; do
    n[$from,$to]=$(( ${n[$from,$to]:-0} + 1 ))
  done < <(grep -ho '^#include "game/[a-z_]*/' "$from"/*.h "$from"/*.cpp 2>/dev/null | sed 's|.*"game/||; s|/$||')
done
printf '%-8s' 'from\to'
for to in $folders; do printf '%8s' "$to"; done
printf '%8s\n' 'others'
for from in $folders; do
  printf '%-8s' "$from"
  others=0
  for to in $folders; do
    v=${n[$from,$to]:-0}
    printf '%8s' "$v"
    [[ $from != "$to" ]] && others=$((others + v))
  done
  printf '%8s\n' "$others"
done
((check)) || exit 0
bad=0
for a in $folders; do
  for b in $folders; do
    [[ $a < $b ]] || continue
    if (( ${n[$a,$b]:-0} > 0 && ${n[$b,$a]:-0} > 0 )); then
      echo "game_includes: $a/ and $b/ include each other"
      bad=1
    fi
  done
  if [[ $a != match ]] && (( ${n[match,$a]:-0} > 0 )); then
    echo "game_includes: match/ includes $a/; it asks the other folders through game/match/match_roles.h"
    bad=1
  fi
done
exit $bad
