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

start=$SECONDS
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build"
built=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
echo "test.sh: build $((built - start)) s, tests $((SECONDS - built)) s on $(nproc) cores"
exit $status
