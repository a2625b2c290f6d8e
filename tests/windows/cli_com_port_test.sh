#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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

. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("${run[@]}" "$cli")
nl=$'\n'

# The first run makes the prefix when it is new.
"${run[@]}" "$cli" --version >/dev/null || { echo "FAIL qelmor-cli.exe does not start"; exit 1; }

# The simulator: a character module at 01 ("7017") and Modbus slave 1.
start_sim "$sim" --link "$prefix/dosdevices/com5"
pty=$line

# The port lists: standard names on \\.\COMn, and the Ports class through
# SetupAPI (Wine lists no device there, which must not be an error).
"${run[@]}" "$cli" ports >"$tmp/ports" 2>"$tmp/err"
code=$?
[ "$code" = 0 ] && [ "$(sed -n 10p "$tmp/ports")" = $'COM10\t\\\\.\\COM10' ] &&
  [ "$(wc -l <"$tmp/ports")" = 99 ]
pass_or_fail standard-ports $? "exit $code, line 10 [$(sed -n 10p "$tmp/ports")]"
"${run[@]}" "$cli" ports --scan >"$tmp/ports" 2>"$tmp/err"
pass_or_fail scanned-ports $? "stderr [$(cat "$tmp/err")]"

expect character-exchange 0 "!017017\\x0d${nl}" "" -- text --port COM5 '$01M'
expect silent-address 1 "" "nothing received" -- text --port COM5 '$02M'
expect modbus-exchange 0 "01 03 02 00 00 b8 44 ${nl}" "" -- hex --port COM5 "01 03 00 00 00 01 84 0a"
expect modbus-decoded 0 "00001 ${nl}" "" -- hex --port COM5 --format 2 "01 03 00 01 00 01 d5 ca"
# The fast read waits on the COM port with the driver's read time-outs.
expect fast-character-exchange 0 "!017017\\x0d${nl}" "" -- text --port COM5 --fast --timeout 1000 '$01M'
expect fast-silence 1 "" "nothing received" -- text --port COM5 --fast --timeout 30 '$02M'
expect fast-modbus 0 "0000 0001 ${nl}" "" -- modbus --port COM5 --quantity 2 --format 1 --fast --timeout 1000
expect fast-modbus-exception 7 "" "Illegal data address" -- modbus --port COM5 --address 20000 --fast --timeout 1000
# Every line setting goes through SetCommState; a rate the pseudo-terminal
# refuses still leaves the port open, as with a real driver.
expect other-line-settings 0 "!017017\\x0d${nl}" "" \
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
background_pids+=("$holder_pid")
for _ in $(seq 200); do
  holder_has_port && break
  sleep 0.05
done
expect busy-port 6 "" "in use by another program" -- text --port COM5 '$01M'
wait "$holder_pid"
holder_code=$?
[ "$holder_code" = 0 ] && [ "$(cat "$tmp/holder.out")" = '!017017\x0d' ]
pass_or_fail busy-port-holder $? "exit $holder_code, stdout [$(cat "$tmp/holder.out")], stderr [$(cat "$tmp/holder.err")]"
expect port-free-again 0 "!017017\\x0d${nl}" "" -- text --port COM5 '$01M'

# The same line behind a raw TCP port server on the loopback address, through
# Winsock: socat serves one connection, so the second one is refused.
tcp_port=$((20000 + RANDOM % 20000))
socat "TCP-LISTEN:$tcp_port,bind=127.0.0.1,reuseaddr" "OPEN:$pty,rawer" >/dev/null 2>&1 &
background_pids+=($!)
listening=":$(printf %04X "$tcp_port") 00000000:0000 0A"
for _ in $(seq 200); do
  grep -qi "$listening" /proc/net/tcp && break
  sleep 0.05
done
expect tcp-exchange 0 "!017017\\x0d${nl}" "" -- text --port "tcp://127.0.0.1:$tcp_port" '$01M'
expect tcp-refused 6 "" "Connection refused" -- text --port "tcp://127.0.0.1:$tcp_port" '$01M'

finish
