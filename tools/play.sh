#!/usr/bin/env bash
# Installs what is needed, builds the game, the movie library and the demo game root (demo/'s
# folders with the archive VL2.met beside them, in build/gameroot) and starts the game there.
# Arguments go to the game (-v runs its start-up once and exits).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target vl2 TQDirectShow demo_archive

cd build/gameroot
exec ../game/app/vl2 "$@"
