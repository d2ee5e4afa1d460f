#!/usr/bin/env bash
# Installs what is needed, builds the game (with the demo archive demo/VL2.met) and starts it on the
# demo game root. Arguments go to the game (-v runs its start-up once and exits).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build

cd demo
exec ../build/game/app/vl2 "$@"
