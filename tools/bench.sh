#!/usr/bin/env bash
# Builds the benchmarks (-DVL2_BENCH=ON, in build-bench), runs every benchmark program with
# repetitions and prints one table: each case, our figure (median time per iteration), the
# anchor's and the ratio ours / anchor (below 1 is faster than the anchor). Benchmarks that have
# no anchor follow with our figure alone.
#
#   tools/bench.sh [program name pattern]
#
# VL2_BENCH_REPETITIONS (5), VL2_BENCH_JOBS (4) and VL2_BENCH_BUILD (build-bench) change the
# defaults. Every program runs in a fresh temporary folder with its own settings folder, headless.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VL2_BENCH_BUILD:-$root/build-bench}
repetitions=${VL2_BENCH_REPETITIONS:-5}
jobs=${VL2_BENCH_JOBS:-4}
pattern=${1:-}

cmake -S "$root" -B "$build" -G Ninja -DVL2_BENCH=ON -DVL2_TESTS=OFF >/dev/null
programs=$(ninja -C "$build" -t targets all | sed -n 's|^\(bench/[^:]*\): CXX_EXECUTABLE_LINKER.*|\1|p' | sort)
if [[ -n $pattern ]]; then
  programs=$(echo "$programs" | grep -E "$pattern" || true)
fi
if [[ -z $programs ]]; then
  echo "bench.sh: no benchmark program matches \"$pattern\"" >&2
  exit 1
fi
targets=$(for program in $programs; do basename "$program"; done)
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs" >/dev/null

results=$build/bench-results
rm -rf "$results"
mkdir -p "$results"
for program in $programs; do
  name=$(basename "$program")
  work=$(mktemp -d)
  echo "bench.sh: running $name" >&2
  if ! (cd "$work" && env VELMORA2_CONFIG_DIR="$work/config" VELMORA2_RUNTIME_DIR="$work/runtime" \
          SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" \
          "$build/$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
          --benchmark_out="$results/$name.json" --benchmark_out_format=json >/dev/null 2>"$results/$name.log"); then
    echo "bench.sh: $name failed (see $results/$name.log)" >&2
  fi
  rm -rf "$work"
done

python3 - "$results" <<'PYTHON'
import json, os, sys

# case | our program:benchmark | anchor program:benchmark | figure ("time", or "counter:<name>")
# An anchor in a program of its own runs as its users run it, without the program allocator (its
# program is named in the table); "(here)" marks an anchor inside our program, on our allocator.
PAIRS = """
allocator, mixed small objects, 1 thread | allocator_bench:mixedSmallObjects/real_time/threads:1 | allocator_bench_glibc:mixedSmallObjects/real_time/threads:1 | time
allocator, mixed small objects, 1 thread | allocator_bench:mixedSmallObjects/real_time/threads:1 | allocator_bench:mixedSmallObjectsGlibcHere/real_time/threads:1 | time
allocator, mixed small objects, 1 thread | allocator_bench:mixedSmallObjects/real_time/threads:1 | allocator_bench_mimalloc:mixedSmallObjects/real_time/threads:1 | time
allocator, mixed small objects, 4 threads | allocator_bench:mixedSmallObjects/real_time/threads:4 | allocator_bench_glibc:mixedSmallObjects/real_time/threads:4 | time
allocator, mixed small objects, 4 threads | allocator_bench:mixedSmallObjects/real_time/threads:4 | allocator_bench:mixedSmallObjectsGlibcHere/real_time/threads:4 | time
allocator, mixed small objects, 4 threads | allocator_bench:mixedSmallObjects/real_time/threads:4 | allocator_bench_mimalloc:mixedSmallObjects/real_time/threads:4 | time
allocator, operator new script, 1,024 slots | allocator_bench:replayThroughNew/1024/real_time/threads:1 | allocator_bench_glibc:replayThroughNew/1024/real_time/threads:1 | time
allocator, operator new script, 1,024 slots | allocator_bench:replayThroughNew/1024/real_time/threads:1 | allocator_bench_mimalloc:replayThroughNew/1024/real_time/threads:1 | time
allocator, operator new script, 4,096 slots | allocator_bench:replayThroughNew/4096/real_time/threads:1 | allocator_bench_glibc:replayThroughNew/4096/real_time/threads:1 | time
allocator, operator new script, 4,096 slots | allocator_bench:replayThroughNew/4096/real_time/threads:1 | allocator_bench_mimalloc:replayThroughNew/4096/real_time/threads:1 | time
allocator, operator new script, 1,024 slots, 4 threads | allocator_bench:replayThroughNew/1024/real_time/threads:4 | allocator_bench_glibc:replayThroughNew/1024/real_time/threads:4 | time
allocator, operator new script, 4,096 slots, 4 threads | allocator_bench:replayThroughNew/4096/real_time/threads:4 | allocator_bench_glibc:replayThroughNew/4096/real_time/threads:4 | time
allocator, one block taken and given back | allocator_bench:allocateAndRelease/real_time/threads:1 | allocator_bench_glibc:allocateAndRelease/real_time/threads:1 | time
allocator, one block taken and given back | allocator_bench:allocateAndRelease/real_time/threads:1 | allocator_bench_mimalloc:allocateAndRelease/real_time/threads:1 | time
allocator, one block taken and given back, 4 threads | allocator_bench:allocateAndRelease/real_time/threads:4 | allocator_bench_glibc:allocateAndRelease/real_time/threads:4 | time
allocator, bytes per 24-byte object | allocator_bench:footprintOf24Bytes/iterations:1 | allocator_bench_glibc:footprintOf24Bytes/iterations:1 | counter:bytes_per_object
string, append 8 pieces | containers_bench:appendPieces<string>/8 | containers_bench_std:appendPieces<std::string>/8 | time
string, append 8 pieces | containers_bench:appendPieces<string>/8 | containers_bench:appendPieces<std::string>/8 | time
string, append 1,000 pieces | containers_bench:appendPieces<string>/1000 | containers_bench_std:appendPieces<std::string>/1000 | time
string, append 1,000 pieces | containers_bench:appendPieces<string>/1000 | containers_bench:appendPieces<std::string>/1000 | time
string, append 1,000 characters | containers_bench:appendCharacters<string>/1000 | containers_bench_std:appendCharacters<std::string>/1000 | time
string, append 1,000 characters | containers_bench:appendCharacters<string>/1000 | containers_bench:appendCharacters<std::string>/1000 | time
string, copy a short one | containers_bench:copyShort<string> | containers_bench_std:copyShort<std::string> | time
string, copy a short one | containers_bench:copyShort<string> | containers_bench:copyShort<std::string> | time
vector, 16 push_back | containers_bench:pushBack<ctl_vector<int>>/16 | containers_bench_std:pushBack<std::vector<int>>/16 | time
vector, 16 push_back | containers_bench:pushBack<ctl_vector<int>>/16 | containers_bench:pushBack<std::vector<int>>/16 | time
vector, 10,000 push_back | containers_bench:pushBack<ctl_vector<int>>/10000 | containers_bench_std:pushBack<std::vector<int>>/10000 | time
vector, 10,000 push_back | containers_bench:pushBack<ctl_vector<int>>/10000 | containers_bench:pushBack<std::vector<int>>/10000 | time
vector of strings, 100 push_back | containers_bench:pushBackStrings<ctl_vector<string>, string>/100 | containers_bench_std:pushBackStrings<std::vector<std::string>, std::string>/100 | time
vector of strings, 100 push_back | containers_bench:pushBackStrings<ctl_vector<string>, string>/100 | containers_bench:pushBackStrings<std::vector<std::string>, std::string>/100 | time
tokeniser on a 10 MB file by path | utility_bench:lineTokeniser | utility_bench_getline:getlineAndSplit | time
tokeniser on a 10 MB file by path | utility_bench:lineTokeniser | utility_bench:getlineAndSplit | time
transform compose | maths_bench:mexCompose | maths_bench_glm:glmCompose | time
transform compose | maths_bench:mexCompose | maths_bench:glmCompose | time
transform compose, stamped | maths_bench:mexComposeStamped | maths_bench_glm:glmCompose | time
transform compose, stamped | maths_bench:mexComposeStamped | maths_bench:glmCompose | time
transform invert in place | maths_bench:mexInvertInPlace | maths_bench_glm:glmInvertInPlace | time
transform invert in place | maths_bench:mexInvertInPlace | maths_bench:glmInvertInPlace | time
transform invert into another | maths_bench:mexInvertStamped | maths_bench_glm:glmInvert | time
transform invert into another | maths_bench:mexInvertStamped | maths_bench:glmInvert | time
transform a point | maths_bench:mexTransformPoint | maths_bench_glm:glmTransformPoint | time
transform a point | maths_bench:mexTransformPoint | maths_bench:glmTransformPoint | time
persistence, write a graph | persistence_bench:BM_PersistenceWrite<Node> | persistence_bench_cereal:BM_CerealWrite | time
persistence, write a graph | persistence_bench:BM_PersistenceWrite<Node> | persistence_bench:BM_CerealWrite | time
persistence, read a graph | persistence_bench:BM_PersistenceRead<Node> | persistence_bench_cereal:BM_CerealRead | time
persistence, read a graph | persistence_bench:BM_PersistenceRead<Node> | persistence_bench:BM_CerealRead | time
frame, a draw per triangle | gfx_bench:layerPerTriangle | gfx_bench:plainPerTriangle | time
frame, one draw | gfx_bench:layerOneDraw | gfx_bench:plainOneDraw | time
archive entry open, 5,000 entries (against loose files) | system_bench:BM_OpenArchiveEntry/5000 | system_bench:BM_OpenLooseFile | time
route searches, 64 on 1,000 beacons (against a plain A*) | navigation_route_bench:BM_NavRouteSearch | navigation_route_bench:BM_PlainAStar | time
line-of-fire checks, 200 archers among 200 obstacles (against a plain loop) | navigation_lineoffire_bench:checkLineOfFireThroughTheGrid | navigation_lineoffire_bench:segmentAgainstEveryBodyPlainLoop | time
local avoidance frames, 200 actors crossing among 200 obstacles (against a plain fan steering) | navigation_avoidance_bench:BM_LocalPlannerCrossing/iterations:3000 | navigation_avoidance_bench:BM_PlainSteeringCrossing/iterations:3000 | time
battle step, 200 goblins fighting, mean frame (against the navigation step of 200 walkers) | battlestep_bench:battleStep/iterations:1800/manual_time | navigation_step_bench:BM_SpaceUpdateWalkers | time
logic broker, 10,000 kept 20-byte messages dispatched (against the same received unbuffered) | logic_bench:bufferedDispatch | logic_bench:unbufferedReceipt | time
logic broker, 10,000 20-byte messages kept and dispatched (against the same received unbuffered) | logic_bench:keptAndDispatched | logic_bench:unbufferedReceipt | time
orders, strategy-queue updates of 500 actors with mixed orders | orders_bench:queueUpdates | orders_bench:dequeOfFunctions | time
scenario, demo instances file made into the world (against the repository load and copies) | instances_bench:BM_InstancesFileMadeIntoTheWorld | instances_bench:BM_RepositoryLoadAndCopies | time
"""

folder = sys.argv[1]
results = {}  # program -> benchmark run name -> median entry
for file in sorted(os.listdir(folder)):
    if not file.endswith(".json"):
        continue
    program = file[:-5]
    try:
        with open(os.path.join(folder, file)) as f:
            report = json.load(f)
    except (OSError, ValueError):
        continue
    runs = results.setdefault(program, {})
    for entry in report.get("benchmarks", []):
        if entry.get("aggregate_name", "median") == "median":
            runs[entry.get("run_name", entry["name"])] = entry

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

def figure(entry, kind):
    if kind.startswith("counter:"):
        value = entry.get(kind[len("counter:"):])
        return None if value is None else float(value)
    return float(entry["real_time"]) * SCALE[entry.get("time_unit", "ns")]

def find(pair):
    program, _, name = pair.partition(":")
    entry = results.get(program, {}).get(name)
    if entry is not None:
        return program, entry
    # The anchor may have moved to a program of its own.
    for other, runs in results.items():
        if name in runs:
            return other, runs[name]
    return None, None

def shown(value, kind):
    if value is None:
        return "-"
    if kind.startswith("counter:"):
        return "%.0f %s" % (value, kind[len("counter:"):].replace("_", " "))
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if value >= scale:
            return "%.3g %s" % (value / scale, unit)
    return "%.3g ns" % value

rows = []
used = set()
for line in PAIRS.strip().splitlines():
    case, ours, anchor, kind = [part.strip() for part in line.split("|")]
    ourProgram, ourEntry = find(ours)
    anchorProgram, anchorEntry = find(anchor)
    if ourEntry is None and anchorEntry is None:
        continue
    used.add((ourProgram, ours.partition(":")[2]))
    used.add((anchorProgram, anchor.partition(":")[2]))
    ourValue = figure(ourEntry, kind) if ourEntry else None
    anchorValue = figure(anchorEntry, kind) if anchorEntry else None
    where = "(here)" if anchorProgram == ourProgram else "(%s)" % (anchorProgram or anchor.partition(":")[0])
    ratio = "%.2f" % (ourValue / anchorValue) if ourValue and anchorValue else "-"
    rows.append((case, shown(ourValue, kind), anchor.partition(":")[2] + " " + where, shown(anchorValue, kind), ratio))

for program in sorted(results):
    for name, entry in results[program].items():
        if (program, name) not in used:
            rows.append((program + ": " + name, shown(figure(entry, "time"), "time"), "", "", ""))

header = ("case", "ours", "anchor", "anchor's", "time ours/anchor")
widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
for row in [header, tuple("-" * w for w in widths)] + rows:
    print("  ".join(cell.ljust(widths[i]) if i in (0, 2) else cell.rjust(widths[i]) for i, cell in enumerate(row)).rstrip())
PYTHON
