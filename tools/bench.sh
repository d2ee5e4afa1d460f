#!/usr/bin/env bash
# Builds the benchmarks (-DVL2_BENCH=ON, in build-bench) with everything they need (the game root
# among it), runs every benchmark program with repetitions and prints one table: each case, our
# figure (median time per iteration), the anchor's and the ratio ours / anchor (below 1 is faster
# than the anchor). Benchmarks that have no anchor follow with our figure alone, then the programs
# that failed or ran past their time limit, and benchmarks that reported an error.
#
#   tools/bench.sh [program name pattern]
#
# The programs run on the first VL2_BENCH_JOBS of the processors this script may run on (start it
# under taskset to choose them): a program of bench/alone.txt (its own threads, or frames drawn by
# the GL rasteriser's threads) alone on all of them, the others side by side, each on a processor
# of its own with the rasteriser drawing in the program's thread, the longest of the last run
# (build-bench/bench-durations.txt) first. A program still running after
# VL2_BENCH_TIME_LIMIT seconds is stopped, its row says so and the run goes on.
#
# VL2_BENCH_REPETITIONS (5), VL2_BENCH_JOBS (4), VL2_BENCH_TIME_LIMIT (600) and VL2_BENCH_BUILD
# (build-bench) change the defaults. Every program runs in a fresh temporary folder with its own
# settings folder, headless.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VL2_BENCH_BUILD:-$root/build-bench}
repetitions=${VL2_BENCH_REPETITIONS:-5}
jobs=${VL2_BENCH_JOBS:-4}
limit=${VL2_BENCH_TIME_LIMIT:-600}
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
# The programs' targets depend on what they read at run time (the game root's archive).
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs" >/dev/null

results=$build/bench-results
rm -rf "$results"
mkdir -p "$results"
# shellcheck disable=SC2086
python3 - "$build" "$results" "$repetitions" "$jobs" "$limit" $programs <<'PYTHON'
import os, subprocess, sys, tempfile, shutil, time

build, results = sys.argv[1], sys.argv[2]
repetitions, jobs, limit = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
programs = sys.argv[6:]
with open(os.path.join(build, "bench", "alone.txt")) as f:
    alone = set(f.read().split())
cores = sorted(os.sched_getaffinity(0))[:max(1, jobs)]
started = time.monotonic()

class Run:
    def __init__(self, program, cpus):
        self.name = os.path.basename(program)
        self.cpus = cpus
        self.work = tempfile.mkdtemp(prefix="vl2bench.")
        env = dict(os.environ)
        # Its temporary files in its folder too, which goes even when the program is stopped.
        env.update(TMPDIR=self.work, VELMORA2_CONFIG_DIR=os.path.join(self.work, "config"),
                   VELMORA2_RUNTIME_DIR=os.path.join(self.work, "runtime"),
                   SDL_VIDEODRIVER=env.get("SDL_VIDEODRIVER", "offscreen"),
                   ALSOFT_DRIVERS=env.get("ALSOFT_DRIVERS", "null"),
                   # The GL rasteriser's threads: as many as the processors a program alone has;
                   # none beside others (it draws in the program's thread).
                   LP_NUM_THREADS=str(len(cpus)) if len(cpus) > 1 else "0")
        command = [os.path.join(build, program), "--benchmark_repetitions=%d" % repetitions,
                   "--benchmark_report_aggregates_only=true",
                   "--benchmark_out=" + os.path.join(results, self.name + ".json"), "--benchmark_out_format=json"]
        self.log = open(os.path.join(results, self.name + ".log"), "wb")
        print("bench.sh: running %s on processor%s %s" % (self.name, "s" if len(cpus) > 1 else "",
                                                          ",".join(map(str, cpus))), file=sys.stderr)
        self.start = time.monotonic()
        self.process = subprocess.Popen(command, cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.log, start_new_session=True,
                                        preexec_fn=lambda: os.sched_setaffinity(0, cpus))
        self.timedOut = False

    # True once the program has ended (or been stopped at its time limit).
    def finished(self):
        if self.process.poll() is None:
            if time.monotonic() - self.start <= limit:
                return False
            self.timedOut = True
            os.killpg(self.process.pid, 9)
            self.process.wait()
        seconds = time.monotonic() - self.start
        code = self.process.returncode
        if self.timedOut:
            status = "timed out after %.0f s" % limit
        elif code != 0:
            status = "failed (%s), see %s.log" % ("signal %d" % -code if code < 0 else "exit code %d" % code, self.name)
        else:
            status = "ok"
        with open(os.path.join(results, self.name + ".status"), "w") as f:
            f.write("%s\n%.1f\n" % (status, seconds))
        if status != "ok":
            print("bench.sh: %s %s" % (self.name, status), file=sys.stderr)
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)
        durations[self.name] = seconds
        return True

# The longest programs side by side start first, by the times of the build's last run.
durations = {}
durationsFile = os.path.join(build, "bench-durations.txt")
try:
    with open(durationsFile) as f:
        for line in f:
            name, _, seconds = line.partition(" ")
            durations[name] = float(seconds)
except (OSError, ValueError):
    pass
for program in programs:
    if os.path.basename(program) in alone:
        run = Run(program, cores)
        while not run.finished():
            time.sleep(0.1)
running = {}  # processor -> run
sideBySide = [p for p in programs if os.path.basename(p) not in alone]
sideBySide.sort(key=lambda p: -durations.get(os.path.basename(p), float("inf")))
for program in sideBySide:
    while len(running) == len(cores):
        for cpu, run in list(running.items()):
            if run.finished():
                del running[cpu]
        if len(running) == len(cores):
            time.sleep(0.1)
    cpu = next(c for c in cores if c not in running)
    running[cpu] = Run(program, [cpu])
while running:
    for cpu, run in list(running.items()):
        if run.finished():
            del running[cpu]
    time.sleep(0.1)
with open(os.path.join(results, "elapsed"), "w") as f:
    f.write("%.0f\n" % (time.monotonic() - started))
with open(durationsFile, "w") as f:
    for name in sorted(durations):
        f.write("%s %.1f\n" % (name, durations[name]))
PYTHON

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

# A report cut short (its program stopped at the time limit) keeps the runs it had finished.
def readReport(path):
    with open(path) as f:
        text = f.read()
    try:
        return json.loads(text)
    except ValueError:
        end = text.rfind("\n    }")
        if end < 0:
            return {}
        try:
            return json.loads(text[:end + 6] + "\n  ]\n}")
        except ValueError:
            return {}

results = {}  # program -> benchmark run name -> median entry
errors = []  # (program: benchmark, message), once each
ended = []  # (program, how it ended) for the programs that did not end well
for file in sorted(os.listdir(folder)):
    if file.endswith(".status"):
        with open(os.path.join(folder, file)) as f:
            status = f.readline().strip()
        if status != "ok":
            ended.append((file[:-7], status))
    if not file.endswith(".json"):
        continue
    program = file[:-5]
    try:
        report = readReport(os.path.join(folder, file))
    except OSError:
        continue
    runs = results.setdefault(program, {})
    for entry in report.get("benchmarks", []):
        name = entry.get("run_name", entry["name"])
        if entry.get("error_occurred"):
            error = (program + ": " + name, "error: " + entry.get("error_message", ""))
            if error not in errors:
                errors.append(error)
        elif entry.get("aggregate_name", "median") == "median":
            runs[name] = entry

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
if ended:
    print("\nPrograms that did not end well:")
    for program, status in ended:
        print("  %s: %s" % (program, status))
if errors:
    print("\nBenchmarks that reported an error:")
    for case, message in errors:
        print("  %s: %s" % (case, message))
try:
    with open(os.path.join(folder, "elapsed")) as f:
        elapsed = int(f.read())
    print("\n%d programs in %d min %d s; %d failed or stopped, %d benchmarks reported errors"
          % (len([f for f in os.listdir(folder) if f.endswith(".status")]), elapsed // 60, elapsed % 60,
             len(ended), len(errors)))
except (OSError, ValueError):
    pass
PYTHON
