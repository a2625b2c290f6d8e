#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli scan against simulated slaves at different ids, rates and
# frames on one line, who say who they are, and cancels a long scan in the
# middle; then against pymodbus's RTU slave.
set -u
cli="$1"
sim="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

nl=$'\n'
tab=$'\t'
ms="[0-9]*.[0-9] ms"
who="qelmor; qelmor-sim; 1.0"
# With a short time-out a loaded machine may stall the simulator inside the
# identity's longer reply: the device is found all the same.
maybe_who="@(|$who)"

start_sim "$sim" --pace --modbus 3@9600,8N1 --modbus 7@19200,8O1 --modbus 200@19200,8N2
expect_like finds-each-on-its-setting 0 \
  "3${tab}9600${tab}8N1${tab}${ms}${tab}${maybe_who}${nl}7${tab}19200${tab}8O1${tab}${ms}${tab}${maybe_who}${nl}200${tab}19200${tab}8N2${tab}${ms}${tab}${maybe_who}${nl}" \
  "" -- scan --port "$line" --ids 1-10,200 --bauds 9600,19200 --formats 8N1,8O1,8N2 --timeout 20
expect_like says-who-it-is 0 "7${tab}19200${tab}8O1${tab}${ms}${tab}${who}${nl}" "" -- \
  scan --port "$line" --ids 7 --bauds 19200 --formats 8O1 --timeout 2000
# An exception is a device too: input register 20000 is past the slave's end.
expect_like an-exception-counts 0 "7${tab}19200${tab}8O1${tab}${ms}${tab}${nl}" "" -- \
  scan --port "$line" --ids 5-9 --bauds 19200 --formats 8O1 --function 4 --address 20000 \
  --timeout 20 --no-identity
expect finds-none 1 "" "no device answered" -- \
  scan --port "$line" --ids 4-6 --bauds 9600,19200 --formats 8E1 --timeout 10

expect bad-ids 2 "" '--ids："0-5" 超出范围' -- scan --port "$line" --ids 0-5
expect backwards-ids 2 "" '"9-2" 范围颠倒/ends below its start' -- scan --port "$line" --ids 9-2
expect bad-baud 2 "" '--bauds："9601"' -- scan --port "$line" --bauds 9600,9601
expect bad-format 2 "" '--formats："7E1" 不是帧格式' -- scan --port "$line" --formats 8N1,7E1
expect empty-formats 2 "" '--formats：不能为空/cannot be empty' -- scan --port "$line" --formats ""
expect bad-function 2 "" "--function" -- scan --port "$line" --function 3x
expect bad-timeout 2 "" "--timeout" -- scan --port "$line" --timeout 5
expect no-port 6 "" "cannot open" -- scan --port /dev/qelmor-no-such-port

# SIGINT in the middle: what was found stays printed, the scan says where it
# stopped, and the port is free at once for the next program.
start_sim "$sim" --pace --modbus 2@9600,8N1
"$cli" scan --port "$line" --ids 1-247 --bauds 9600,19200,38400 --formats 8N1,8E1 \
  --timeout 50 >"$tmp/scan.out" 2>"$tmp/scan.err" &
scan_pid=$!
wait_for "$tmp/scan.out"
kill -INT "$scan_pid"
for _ in $(seq 100); do
  kill -0 "$scan_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$scan_pid" 2>/dev/null; then
  pass_or_fail cancel-ends-promptly 1 "still running 5 s after SIGINT"
  kill "$scan_pid"
fi
wait "$scan_pid"
code=$?
out=$(cat "$tmp/scan.out")
# shellcheck disable=SC2053
if [ "$code" = 130 ] && [[ "$out" == 2${tab}9600${tab}8N1${tab}$ms${tab}$maybe_who ]] &&
  grep -q "scan cancelled after [0-9]* of 1482 probes, 1 found" "$tmp/scan.err"; then
  pass_or_fail cancel-in-the-middle 0
else
  pass_or_fail cancel-in-the-middle 1 "exit $code, stdout [$out], stderr [$(cat "$tmp/scan.err")]"
fi
expect_like port-free-after-cancel 0 "2${tab}9600${tab}8N1${tab}${ms}${tab}${nl}" "" -- \
  scan --port "$line" --ids 2 --no-identity

# pymodbus answers the ids it does not serve with a gateway's exception 0B,
# which says no device is there; its identity objects are empty, its server
# id is "Pymodbus" and running.
start_pymodbus "$cli"
expect_like pymodbus-rtu 0 \
  "1${tab}9600${tab}8N1${tab}${ms}${tab}server id: 50 79 6d 6f 64 62 75 73 ff ${nl}" "" -- \
  scan --port "$tmp/master" --ids 1-4 --timeout 500
expect_like pymodbus-rtu-no-identity 0 "1${tab}9600${tab}8N1${tab}${ms}${tab}${nl}" "" -- \
  scan --port "$tmp/master" --ids 1,2 --timeout 500 --no-identity

# The $AAM search across rates lists every module with the rate it answered at.
start_sim "$sim" --line 19200,8N1 --char 05 --char 0A:7060
expect search-across-bauds 0 "7017${tab}05${tab}19200${nl}7060${tab}0A${tab}19200${nl}" "" -- \
  search --port "$line" --bauds 9600,19200 --timeout 20
expect search-across-bauds-none 1 "" "没有可用的连接/There is no available connection" -- \
  search --port "$line" --bauds 4800 --timeout 10
expect search-bad-bauds 2 "" '--bauds："fast"' -- search --port "$line" --bauds fast

finish
