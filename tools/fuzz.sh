#!/usr/bin/env bash
# Builds the clang fuzz build (build-fuzz, VL2_FUZZ=ON) and runs libFuzzer harnesses, several at once.
#   tools/fuzz.sh [-t seconds] [-j parallel] [-m] [-M] [-l] [name...]
#     -t  time per harness (default 180)          -j  harnesses at once (default 3)
#     -m  minimise the committed corpus with what the run found (its named seeds and reproducers stay)
#     -M  only that: minimise with the corpus of the last run, without running again
#     -l  list the harnesses and stop
#   names: the harnesses to run (persistence, tqm, ...); all of them when none are given.
# (The harnesses work in temporary folders of their own: every path given to them is absolute.
# They are made in a folder of the run's own in memory, /dev/shm, when it can hold one: the readers
# of settings and saves write and rename files for every input, which a disk file system makes
# several times slower.)
# Each run works on a copy of its corpus under build-fuzz/fuzz-runs/<name>/; a crash, leak,
# timeout or memory limit leaves its input there. One summary line per harness at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=180
jobs=3
merge=0
list=0
while getopts "t:j:mMl" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    m) merge=1 ;;
    M) merge=2 ;;
    l) list=1 ;;
    *) sed -n '2,9p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DVL2_FUZZ=ON -DVL2_TESTS=OFF -DVL2_WERROR=ON
else
  cmake "$build" > /dev/null
fi

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for harness in "$build"/fuzz/*.harness; do
    names+=("$(basename "$harness" .harness)")
  done
fi
if [ "$list" = 1 ]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
targets=()
for name in "${names[@]}"; do
  [ -f "$build/fuzz/$name.harness" ] || { echo "fuzz: no harness named $name" >&2; exit 2; }
  targets+=("${name}_fuzz")
done
cmake --build "$build" --target "${targets[@]}" -j "$jobs"

run_one() {
  local name=$1 seconds=$2 merge=$3 build=$4
  local program corpus=() options=() folder="$build/fuzz-runs/$name"
  { read -r program; while read -r line; do
      case $line in
        "") ;;
        -*) options+=("$line") ;;
        *) corpus+=("$line") ;;
      esac
    done; } < "$build/fuzz/$name.harness"
  local rss=2048
  if [ "$merge" != 2 ]; then
    rm -rf "$folder"
    mkdir -p "$folder/corpus" "$folder/findings"
    for source in "${corpus[@]}"; do
      [ -d "$source" ] && cp -r "$source"/. "$folder/corpus/"
    done
    ( cd "$folder" && ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=1 \
        "$program" "$folder/corpus" -max_total_time="$seconds" -rss_limit_mb=$rss -timeout=25 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$folder/findings/" "${options[@]}" > run.log 2>&1 ) || true
  fi
  if [ "$merge" != 0 ] && [ ${#corpus[@]} -gt 0 ]; then
    # The named files (seeds, reproducers) stay; the rest becomes the smallest set of inputs that
    # covers, beyond them, what the committed corpus and this run's corpus cover.
    local merged="$folder/merged"
    rm -rf "$merged" && mkdir -p "$merged"
    find "${corpus[0]}" -maxdepth 1 -regextype posix-extended -type f ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
    if ( cd "$folder" && "$program" -merge=1 -use_counters=0 -rss_limit_mb=$rss -timeout=25 -max_len=65536 "$merged" \
           "${corpus[0]}" "$folder/corpus" > merge.log 2>&1 ); then
      find "${corpus[0]}" -maxdepth 1 -regextype posix-extended -type f -regex '.*/[0-9a-f]{40}' -delete
      find "$merged" -maxdepth 1 -regextype posix-extended -type f -regex '.*/[0-9a-f]{40}' -exec cp {} "${corpus[0]}/" \;
    fi
  fi
  local runs cov ft findings
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$folder/run.log" | grep -ao '[0-9]*$' || true)
  cov=$(grep -ao 'cov: [0-9]*' "$folder/run.log" | tail -1 | grep -ao '[0-9]*' || true)
  ft=$(grep -ao 'ft: [0-9]*' "$folder/run.log" | tail -1 | grep -ao '[0-9]*' || true)
  findings=$(find "$folder/findings" -type f | wc -l)
  local kept
  kept=$(find "${corpus[0]:-/nonexistent}" -maxdepth 1 -type f 2>/dev/null | wc -l)
  # In -M mode the figures are those of the last run.
  printf '%-22s %6ss  runs %-10s cov %-6s ft %-7s findings %-3s corpus %s\n' "$name" \
         "$([ "$merge" = 2 ] && echo last || echo "$seconds")" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$findings" "$kept"
}
export -f run_one

if [ -d /dev/shm ] && [ -w /dev/shm ] && memory=$(mktemp -d /dev/shm/vl2fuzz.XXXXXX 2>/dev/null); then
  export TMPDIR=$memory
  trap 'rm -rf "$memory"' EXIT
fi

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$merge" "$root/$build" \
  | tee "$build/fuzz-runs.txt"
