# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the qelmor-cli test scripts: a scratch folder and the background
# processes they start are cleaned up on exit; failures are counted.
# Set cli_run (the command that runs qelmor-cli, as an array) before expect.
failures=0
tmp=$(mktemp -d)
background_pids=()
cli_run=()

stop_background() {
  local pid
  for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  background_pids=()
}
trap 'stop_background; rm -rf "$tmp"' EXIT

# Waits up to 5 s for FILE to be non-empty.
wait_for() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# Starts qelmor-sim (path SIM) with ARGS and sets $line to the device path it
# prints; a simulator started before is stopped first.
start_sim() {
  local sim="$1"
  shift
  stop_background
  : >"$tmp/sim.out"
  "$sim" "$@" >"$tmp/sim.out" 2>"$tmp/sim.err" &
  background_pids+=($!)
  if ! wait_for "$tmp/sim.out"; then
    echo "FAIL qelmor-sim printed no device path: $(cat "$tmp/sim.err")"
    exit 1
  fi
  line=$(head -1 "$tmp/sim.out")
}

pass_or_fail() {
  if [ "$2" = 0 ]; then
    echo "ok   $1"
  else
    echo "FAIL $1${3:+: $3}"
    failures=$((failures + 1))
  fi
}

# MODE NAME WANT_EXIT WANT_STDOUT WANT_STDERR_PART -- ARGS...
run_and_compare() {
  local mode="$1" name="$2" want_exit="$3" want_out="$4" want_err="$5"
  shift 6
  timeout 60 "${cli_run[@]}" "$@" >"$tmp/out" 2>"$tmp/err"
  local code=$?
  local out err matched=1
  out=$(cat "$tmp/out"; printf x)  # keeps trailing newlines
  out="${out%x}"
  err=$(cat "$tmp/err")
  if [ "$mode" = glob ]; then
    # shellcheck disable=SC2053
    [[ "$out" == $want_out ]] && matched=0
  else
    [ "$out" = "$want_out" ] && matched=0
  fi
  if [ "$code" = "$want_exit" ] && [ "$matched" = 0 ] && [[ "$err" == *"$want_err"* ]]; then
    pass_or_fail "$name" 0
  else
    pass_or_fail "$name" 1 \
      "exit $code (want $want_exit), stdout [$out] (want [$want_out]), stderr [$err]"
  fi
}

# expect NAME WANT_EXIT WANT_STDOUT WANT_STDERR_PART -- ARGS...
# stdout must be WANT_STDOUT exactly and stderr must hold WANT_STDERR_PART.
expect() { run_and_compare exact "$@"; }

# The same with WANT_STDOUT a glob pattern.
expect_like() { run_and_compare glob "$@"; }

# check NAME CONDITION: CONDITION is evaluated as shell code.
check() {
  eval "$2"
  pass_or_fail "$1" $?
}

# A loopback port nobody listens on just now.
free_port() {
  /usr/bin/python3 -c \
    'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to SECONDS (5) for a server to listen on PORT (found in the
# kernel's table of TCP sockets in state LISTEN, as a probing connect would
# use up a one-connection server such as socat's, and a port merely bound
# still refuses).
wait_listening() {
  for _ in $(seq $((${2:-5} * 20))); do
    /usr/bin/python3 -c '
import sys
port = ":%04X" % int(sys.argv[1])
rows = [line.split() for line in open("/proc/net/tcp").readlines()[1:]]
sys.exit(0 if any(r[1].endswith(port) and r[3] == "0A" for r in rows) else 1)' "$1" && return 0
    sleep 0.05
  done
  return 1
}

# The last command of every script: the count, and the exit status.
finish() {
  echo "$failures failed"
  [ "$failures" -eq 0 ]
}

# Starts the pymodbus slave (tests/serial/pymodbus_slave.py, Debian's
# python3-pymodbus) on one end of a socat pseudo-terminal pair and waits until
# it answers qelmor-cli (path CLI) on the other, $tmp/master.
start_pymodbus() {
  local cli="$1"
  socat pty,raw,echo=0,link="$tmp/slave" pty,raw,echo=0,link="$tmp/master" 2>"$tmp/socat.err" &
  background_pids+=($!)
  for _ in $(seq 100); do [ -e "$tmp/slave" ] && [ -e "$tmp/master" ] && break; sleep 0.05; done
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/serial/pymodbus_slave.py" "$tmp/slave" \
    2>"$tmp/pymodbus.err" &
  background_pids+=($!)
  for _ in $(seq 100); do
    "$cli" modbus --port "$tmp/master" --fast --timeout 200 >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAIL pymodbus does not answer: $(cat "$tmp/pymodbus.err")"
  exit 1
}
