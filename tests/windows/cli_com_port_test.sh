#!/usr/bin/env bash
# qelmor-cli.exe under Wine against qelmor-sim: COM5 of the Wine prefix is a
# symbolic link to the simulator's pseudo-terminal, so every exchange goes
# through the Win32 device (CreateFileW, SetCommState, WriteFile,
# ClearCommError, ReadFile, CloseHandle) as on Windows.
#   cli_com_port_test.sh RUNNER... --prefix DIR ... CLI.exe QELMOR-SIM
set -u
args=("$@")
count=${#args[@]}
sim=${args[count - 1]}
cli=${args[count - 2]}
run=("${args[@]:0:count-2}")
prefix=""
for ((i = 0; i + 1 < ${#run[@]}; i++)); do
  [ "${run[i]}" = "--prefix" ] && prefix=${run[i + 1]}
done
if [ -z "$prefix" ] || [ ! -x "$sim" ]; then
  echo "usage: cli_com_port_test.sh RUNNER --prefix DIR CLI.exe QELMOR-SIM" >&2
  exit 2
fi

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

# The first run makes the prefix when it is new.
"${run[@]}" "$cli" --version >/dev/null || { echo "FAIL qelmor-cli.exe does not start"; exit 1; }

# The simulator: a character module at 01 ("7017") and Modbus slave 1.
"$sim" --link "$prefix/dosdevices/com5" >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
pty=""
for _ in $(seq 100); do
  pty=$(head -n 1 "$tmp/sim.out")
  [ -n "$pty" ] && break
  sleep 0.1
done
if [ -z "$pty" ]; then
  echo "FAIL qelmor-sim did not start: $(cat "$tmp/sim.err")"
  exit 1
fi

# expect NAME WANT_EXIT WANT_STDOUT WANT_STDERR_PART -- ARGS...
expect() {
  local name="$1" want_exit="$2" want_out="$3" want_err="$4"
  shift 5
  "${run[@]}" "$cli" "$@" >"$tmp/out" 2>"$tmp/err"
  local code=$?
  local out err
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
  if [ "$code" != "$want_exit" ] || [ "$out" != "$want_out" ] || [[ "$err" != *"$want_err"* ]]; then
    echo "FAIL $name: exit $code (want $want_exit), stdout [$out] (want [$want_out]), stderr [$err]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# The port lists: standard names on \\.\COMn, and the Ports class through
# SetupAPI (Wine lists no device there, which must not be an error).
"${run[@]}" "$cli" ports >"$tmp/ports" 2>"$tmp/err"
code=$?
if [ "$code" != 0 ] || [ "$(sed -n 10p "$tmp/ports")" != $'COM10\t\\\\.\\COM10' ] ||
  [ "$(wc -l <"$tmp/ports")" != 99 ]; then
  echo "FAIL standard-ports: exit $code, line 10 [$(sed -n 10p "$tmp/ports")]"
  failures=$((failures + 1))
else
  echo "ok   standard-ports"
fi
"${run[@]}" "$cli" ports --scan >"$tmp/ports" 2>"$tmp/err"
code=$?
if [ "$code" != 0 ]; then
  echo "FAIL scanned-ports: exit $code, stderr [$(cat "$tmp/err")]"
  failures=$((failures + 1))
else
  echo "ok   scanned-ports"
fi

expect character-exchange 0 '!017017\x0d' "" -- text --port COM5 '$01M'
expect silent-address 1 "" "nothing received" -- text --port COM5 '$02M'
expect modbus-exchange 0 "01 03 02 00 00 b8 44 " "" -- hex --port COM5 "01 03 00 00 00 01 84 0a"
expect modbus-decoded 0 "00001 " "" -- hex --port COM5 --format 2 "01 03 00 01 00 01 d5 ca"
# Every line setting goes through SetCommState; a rate the pseudo-terminal
# refuses still leaves the port open, as with a real driver.
expect other-line-settings 0 '!017017\x0d' "" \
  -- text --port COM5 --baud 256000 --parity E --data 7 --stop 2 '$01M'
expect missing-port 6 "" "cannot open COM42" -- text --port COM42 '$01M'

# A port held by another process: a first qelmor-cli.exe waits 8 s after its
# write; once it has the device open, a second one must fail to open it and
# leave the first one's exchange alone.
holder_has_port() {
  local fd pid
  for fd in $(find /proc/[0-9]*/fd -maxdepth 1 -lname "$pty" 2>/dev/null); do
    pid=${fd#/proc/}
    pid=${pid%%/*}
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "qelmor-cli.exe" ] && return 0
  done
  return 1
}
"${run[@]}" "$cli" text --port COM5 --time1 8000 '$01M' >"$tmp/holder.out" 2>"$tmp/holder.err" &
holder_pid=$!
for _ in $(seq 200); do
  holder_has_port && break
  sleep 0.05
done
expect busy-port 6 "" "in use by another program" -- text --port COM5 '$01M'
wait "$holder_pid"
holder_code=$?
holder_pid=""
if [ "$holder_code" != 0 ] || [ "$(cat "$tmp/holder.out")" != '!017017\x0d' ]; then
  echo "FAIL busy-port-holder: exit $holder_code, stdout [$(cat "$tmp/holder.out")]," \
    "stderr [$(cat "$tmp/holder.err")]"
  failures=$((failures + 1))
else
  echo "ok   busy-port-holder"
fi
expect port-free-again 0 '!017017\x0d' "" -- text --port COM5 '$01M'

echo "$failures failed"
[ "$failures" -eq 0 ]
