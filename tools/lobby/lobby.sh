#!/usr/bin/env bash
# Plays a lobby on this machine: writes the launch descriptors of a host and a joiner (both naming
# 127.0.0.1), starts the host, then the joiner once the host reports its start complete (state 2),
# checks what both report and what they told the lobby, ends the host and sees the session migrate
# to the joiner. Everything stays on 127.0.0.1; the whole run ends within 30 s, and the script ends
# the programs it started by their process ids.
#
#   tools/lobby/lobby.sh <legacy|current> <vl2_lobbyprobe> <folder with appguid.ini and vl2.met>
set -u

kind=${1:?legacy or current}
probe=$(realpath "${2:?the path of vl2_lobbyprobe}")
files=$(realpath "${3:?the folder of vl2 (appguid.ini and vl2.met)}")
here=$(cd "$(dirname "$0")" && pwd)
deadline=$((SECONDS + 30))

work=$(mktemp -d "${TMPDIR:-/tmp}/vl2lobby.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -z "${VL2_KEEP_LOBBY_DIR:-}" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

failures=0
fail() {
  echo "lobby ($kind): $*" >&2
  failures=$((failures + 1))
}

# Waits (until the deadline, or until the program ends) for a line in its output.
await() {
  local pid=$1 file=$2 pattern=$3
  while [ $SECONDS -lt $deadline ]; do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q -- "$pattern" "$file" 2>/dev/null
}

export VELMORA2_NET_LOOPBACK=1
# A session port range of this run's own, locked as the test programs lock theirs (the lock is
# held by this shell and the programs it starts).
if [ -z "${VELMORA2_NET_PORT_BASE:-}" ]; then
  ports=${TMPDIR:-/tmp}/vl2ports.$(id -u)
  mkdir -p "$ports"
  first=$((RANDOM % 399))
  for ((i = 0; i < 399; ++i)); do
    base=$((20000 + 32 * ((first + i) % 399)))
    exec {port_lock}>>"$ports/$base" || continue
    if flock -n "$port_lock"; then
      export VELMORA2_NET_PORT_BASE=$base
      break
    fi
    exec {port_lock}>&-
  done
fi
export VELMORA2_CONFIG_DIR=$work/config
export VELMORA2_RUNTIME_DIR=$work/run
mkdir -p "$VELMORA2_CONFIG_DIR"
mkdir -m 700 -p "$VELMORA2_RUNTIME_DIR"
# The lobbied game asks for no migration; the lobby start migrates all the same.
cat > "$VELMORA2_CONFIG_DIR/local_machine.reg" <<'REG'
; Velmora 2 settings, local machine.

[SOFTWARE\Orvane\Velmora 2\network\lobbied game]
"migratehost"="no"
REG

start() {
  local role=$1
  mkdir -p "$work/$role"
  cp "$files/appguid.ini" "$work/$role/appguid.ini"
  cp "$files/vl2.met" "$work/$role/VL2.met"
  { cat "$here/descriptors/$kind-$role.launch"; echo "log=$work/$role.log"; } > "$work/$role.launch"
  (cd "$work/$role" && VELMORA2_LOBBY_LAUNCH="$work/$role.launch" exec "$probe") > "$work/$role.out" 2>&1 &
  pids+=($!)
  eval "${role}_pid=$!"
}

# Without a descriptor no lobby launched the program.
mkdir -p "$work/alone"
cp "$files/appguid.ini" "$work/alone/appguid.ini"
cp "$files/vl2.met" "$work/alone/VL2.met"
alone=$(cd "$work/alone" && unset VELMORA2_LOBBY_LAUNCH && timeout 10 "$probe" 2>&1)
case "$alone" in
  *"N lobbied 0"*"N state 0 "*) ;;
  *) fail "without a descriptor: $alone" ;;
esac

start host
if ! await "$host_pid" "$work/host.out" "^N state 2 "; then
  fail "the host did not start: $(cat "$work/host.out")"
  exit 1
fi
start join
if ! await "$join_pid" "$work/join.out" "^N state "; then
  fail "the joiner did not report"
  exit 1
fi

for role in host join; do
  out=$work/$role.out
  grep -q "^N lobbied 1$" "$out" || fail "$role: not lobbied"
  grep -q "^N state 2 protocol 4 sessions 1 " "$out" || fail "$role: $(grep '^N state' "$out")"
  grep -q "^N again 2$" "$out" || fail "$role: a second wait did not answer 2"
done
grep -q " host 1 " "$work/host.out" || fail "the host is not host"
if [ "$kind" = legacy ]; then
  grep -q " host 0 hostport 2323$" "$work/join.out" || fail "the joiner did not use port 2323: $(cat "$work/join.out")"
  for role in host join; do
    [ "$(cat "$work/$role.log" 2>/dev/null)" = "SendLobbyMessage flags 0 application 0 value 3" ] ||
      fail "$role did not tell the lobby it connected: $(cat "$work/$role.log" 2>/dev/null)"
  done
else
  for role in host join; do
    grep -q "^SetConnectionSettings connection 1 flags 0 " "$work/$role.log" 2>/dev/null ||
      fail "$role did not hand the settings back"
  done
fi

# The host goes; its session moves to the joiner.
{ kill -KILL "$host_pid"; wait "$host_pid"; } 2>/dev/null
await "$join_pid" "$work/join.out" "^N migrated host 1$" || fail "the session did not migrate: $(cat "$work/join.out")"
grep -q '^"migratehost"="no"$' "$VELMORA2_CONFIG_DIR/local_machine.reg" || fail "migratehost was not rewritten no"

[ $failures -eq 0 ] && echo "lobby ($kind): host and joiner started, the session migrated"
exit $((failures > 0))
