#!/usr/bin/env bash
# Runs qelmor-cli search against lines served by qelmor-sim and checks its
# output and exit codes.
set -u
cli="$1"
sim="$2"
failures=0
tmp=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts qelmor-sim with ARGS and sets $line to its device path.
start_sim() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  : >"$tmp/sim.out"
  "$sim" "$@" >"$tmp/sim.out" 2>"$tmp/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$tmp/sim.out" ] && break
    sleep 0.05
  done
  line=$(head -1 "$tmp/sim.out")
  [ -n "$line" ] || { echo "FAIL qelmor-sim printed no device path: $(cat "$tmp/sim.err")"; exit 1; }
}

# expect NAME WANT_EXIT WANT_STDOUT WANT_STDERR_PART -- ARGS...
expect() {
  local name="$1" want_exit="$2" want_out="$3" want_err="$4"
  shift 5
  timeout 60 "$cli" "$@" >"$tmp/out" 2>"$tmp/err"
  local code=$?
  local out err
  out=$(cat "$tmp/out"; printf x)
  out="${out%x}"
  err=$(cat "$tmp/err")
  if [ "$code" != "$want_exit" ] || [ "$out" != "$want_out" ] || [[ "$err" != *"$want_err"* ]]; then
    echo "FAIL $name: exit $code (want $want_exit), stdout [$out] (want [$want_out]), stderr [$err]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

nl=$'\n'
tab=$'\t'

start_sim --char 05 --char 09:7018 --modbus 1
expect finds-first 0 "05${tab}!057017\\x0d${nl}" "" -- search --port "$line" --time1 200 --time2 10

start_sim --modbus 1
expect finds-none 1 "" "没有可用的连接/There is no available connection" -- \
  search --port "$line" --time1 10 --time2 5

expect no-port 6 "" "cannot open" -- search --port /dev/qelmor-no-such-port

[ "$failures" = 0 ]
