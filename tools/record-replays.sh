#!/usr/bin/env bash
# Records greenvale's battle and duel with the battle and duel programs of a build and keeps the
# recordings with their end states in tools/battle/tests/recordings, which the replay test plays
# back. Run it when the battle's behaviour is meant to change, on the tree that has the change.
#
#   tools/record-replays.sh [build folder (build)]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$root/tools/battle/tests/recordings
cmake --build "$build" --target battle duel >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/battle/battle" --demo "$root/demo" --work "$work/battle" \
  --scenario models/planets/greenvale/battle.scn --record "$out/battle.rec" --state "$out/battle.state" >/dev/null
"$build/game/logic/duel" --demo "$root/demo" --work "$work/duel" --until 600 \
  --record "$out/duel.rec" --state "$out/duel.state" >/dev/null
ls -l "$out"
