#!/usr/bin/env bash
# Runs qelmor-cli text / hex / ports against a line served by qelmor-sim and
# checks their output and exit codes.
set -u
cli="$1"
sim="$2"
failures=0
tmp=$(mktemp -d)
sim_pid=""
holder_pid=""
cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits up to 5 s for FILE to be non-empty.
wait_for() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# expect NAME WANT_EXIT WANT_STDOUT WANT_STDERR_PART -- ARGS...
# WANT_STDOUT is a glob pattern; quote it for an exact match.
expect() {
  local name="$1" want_exit="$2" want_out="$3" want_err="$4"
  shift 5
  timeout 20 "$cli" "$@" >"$tmp/out" 2>"$tmp/err"
  local code=$?
  local out err
  out=$(cat "$tmp/out"; printf x)  # keeps trailing newlines
  out="${out%x}"
  err=$(cat "$tmp/err")
  # shellcheck disable=SC2053
  if [ "$code" != "$want_exit" ] || [[ "$out" != $want_out ]] || [[ "$err" != *"$want_err"* ]]; then
    echo "FAIL $name: exit $code (want $want_exit), stdout [$out] (want [$want_out]), stderr [$err]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

"$sim" --char 01 --char 0A:7060 --modbus 1 >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
if ! wait_for "$tmp/sim.out"; then
  echo "FAIL qelmor-sim printed no device path: $(cat "$tmp/sim.err")"
  exit 1
fi
line=$(head -1 "$tmp/sim.out")
nl=$'\n'

expect text-module 0 "!017017\\\\x0d${nl}" "" -- text --port "$line" '$01M'
expect text-second-module 0 "!0A7060\\\\x0d${nl}" "" -- text --port "$line" '$0AM'
expect text-unknown-command 0 "\\?01\\\\x0d${nl}" "" -- text --port "$line" '$01X'
expect text-readings 0 ">+01.234*\\\\x0d${nl}" "" -- text --port "$line" '#01'
expect text-show-polls 0 "!017017\\\\x0d${nl}" "polls: " -- text --port "$line" --show-polls '$01M'
expect text-silence 1 "" "nothing received" -- text --port "$line" --time1 50 --time2 10 '$02M'
expect text-max-num-0 1 "" "nothing received" -- text --port "$line" --max-num 0 '$01M'
expect text-illegal 4 "" "illegal character" -- text --port "$line" 'a=b'
expect text-chinese 4 "" "illegal character" -- text --port "$line" '中'
expect text-settings 0 "!017017\\\\x0d${nl}" "" \
  -- text --port "$line" --baud 256000 --parity E --data 7 --stop 2 '$01M'

read_one="01 03 02 00 00 b8 44 ${nl}"
expect hex-read 0 "$read_one" "" -- hex --port "$line" "01 03 00 00 00 01 84 0a"
expect hex-read-trailing-space 0 "$read_one" "" -- hex --port "$line" "01 03 00 00 00 01 84 0a "
expect hex-decoded 0 "0000 0001 ${nl}" "" -- hex --port "$line" --format 1 "01 03 00 00 00 02 c4 0b"
write=$("$cli" request 1 6 5 0 002a)
expect hex-write-register 0 "$write${nl}" "" -- hex --port "$line" "$write"
expect hex-read-back 0 "01 03 02 00 2a * ${nl}" "" -- hex --port "$line" "$("$cli" request 1 3 5 1)"
expect hex-bad-crc-is-silence 0 "${nl}" "" -- hex --port "$line" "01 03 00 00 00 01 84 0b"
expect hex-malformed 3 "" "malformed frame length" -- hex --port "$line" "01 0"
expect hex-illegal-group 4 "" "not a hex number" -- hex --port "$line" "0x 01"

expect open-missing 6 "" "no such port" -- text --port /dev/qelmor-no-such-port '$01M'
expect open-missing-hex 6 "" "no such port" -- hex --port /dev/qelmor-no-such-port "01"
expect bad-baud 2 "" "" -- text --port "$line" --baud 1234 '$01M'
expect bad-parity 2 "" "" -- text --port "$line" --parity X '$01M'
expect no-port 2 "" "" -- text '$01M'

standard=""
for n in $(seq 99); do standard+="COM$n	/dev/ttyS$((n - 1))${nl}"; done
expect ports-standard 0 "$standard" "" -- ports
"$cli" ports --scan >"$tmp/scan" 2>&1
code=$?
if [ "$code" != 0 ] || grep -qv $'^.*(.*)\t/dev/' "$tmp/scan"; then
  echo "FAIL ports-scan: exit $code, output [$(cat "$tmp/scan")]"
  failures=$((failures + 1))
else
  echo "ok   ports-scan"
fi

# Another program holding the port: the open fails as busy.
flock -o "$line" -c "echo held >'$tmp/held'; sleep 5" >/dev/null 2>&1 &
holder_pid=$!
if wait_for "$tmp/held"; then
  expect open-busy 6 "" "in use by another program" -- text --port "$line" '$01M'
else
  echo "FAIL open-busy: flock did not take the port"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
