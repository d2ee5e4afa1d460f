#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it on the demo game root.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build

if [ ! -x build/game/app/vl2 ]; then
  echo "The game program vl2 is not built yet: the engine's foundation is in place, the"
  echo "application shell that opens the window is still to come. Run tools/test.sh to build and test."
  exit 1
fi
cd demo
exec ../build/game/app/vl2 "$@"
