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
# A test that computes holds one of the cores' slots (ctest's resource "cores", cmake/vl2.cmake);
# those that mostly wait run beside them in the two places more.
cores=$(nproc)
resources="$PWD/$build/cores.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' "$cores" > "$resources"
ctest --test-dir "$build" --output-on-failure -j "$((cores + 2))" --resource-spec-file "$resources" --timeout 300 ||
  status=$?
echo "test.sh: build $((built - start)) s, tests $((SECONDS - built)) s on $cores cores"
exit $status
