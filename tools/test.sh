#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
#   tools/test.sh                 product build (our allocator), warnings as errors
#   VL2_SANITIZE=1 tools/test.sh  AddressSanitizer and UndefinedBehaviorSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

build=build
flags=(-DVL2_WERROR=ON)
if [ "${VL2_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  flags+=(-DVL2_SANITIZE=ON)
fi

cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
