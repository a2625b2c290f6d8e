#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli text / hex / ports against a line served by qelmor-sim and
# checks their output and exit codes.
set -u
cli="$1"
sim="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

# Every WANT_STDOUT below is a glob pattern.
start_sim "$sim" --char 01 --char 0A:7060 --modbus 1
nl=$'\n'

expect_like text-module 0 "!017017\\\\x0d${nl}" "" -- text --port "$line" '$01M'
expect_like text-second-module 0 "!0A7060\\\\x0d${nl}" "" -- text --port "$line" '$0AM'
expect_like text-unknown-command 0 "\\?01\\\\x0d${nl}" "" -- text --port "$line" '$01X'
expect_like text-readings 0 ">+01.234*\\\\x0d${nl}" "" -- text --port "$line" '#01'
expect_like text-show-polls 0 "!017017\\\\x0d${nl}" "polls: " -- text --port "$line" --show-polls '$01M'
expect_like text-silence 1 "" "nothing received" -- text --port "$line" --time1 50 --time2 10 '$02M'
expect_like text-max-num-0 1 "" "nothing received" -- text --port "$line" --max-num 0 '$01M'
expect_like text-illegal 4 "" "illegal character" -- text --port "$line" 'a=b'
expect_like text-chinese 4 "" "illegal character" -- text --port "$line" '中'
expect_like text-settings 0 "!017017\\\\x0d${nl}" "" \
  -- text --port "$line" --baud 256000 --parity E --data 7 --stop 2 '$01M'

read_one="01 03 02 00 00 b8 44 ${nl}"
expect_like hex-read 0 "$read_one" "" -- hex --port "$line" "01 03 00 00 00 01 84 0a"
expect_like hex-read-trailing-space 0 "$read_one" "" -- hex --port "$line" "01 03 00 00 00 01 84 0a "
expect_like hex-decoded 0 "0000 0001 ${nl}" "" -- hex --port "$line" --format 1 "01 03 00 00 00 02 c4 0b"
write=$("$cli" request 1 6 5 0 002a)
expect_like hex-write-register 0 "$write${nl}" "" -- hex --port "$line" "$write"
expect_like hex-read-back 0 "01 03 02 00 2a * ${nl}" "" -- hex --port "$line" "$("$cli" request 1 3 5 1)"
expect_like hex-bad-crc-is-silence 0 "${nl}" "" -- hex --port "$line" "01 03 00 00 00 01 84 0b"
expect_like hex-malformed 3 "" "malformed frame length" -- hex --port "$line" "01 0"
expect_like hex-illegal-group 4 "" "not a hex number" -- hex --port "$line" "0x 01"

expect_like open-missing 6 "" "no such port" -- text --port /dev/qelmor-no-such-port '$01M'
expect_like open-missing-hex 6 "" "no such port" -- hex --port /dev/qelmor-no-such-port "01"
expect_like bad-baud 2 "" "" -- text --port "$line" --baud 1234 '$01M'
expect_like bad-parity 2 "" "" -- text --port "$line" --parity X '$01M'
expect_like no-port 2 "" "" -- text '$01M'

standard=""
for n in $(seq 99); do standard+="COM$n	/dev/ttyS$((n - 1))${nl}"; done
expect_like ports-standard 0 "$standard" "" -- ports
scan_failed=0
"$cli" ports --scan >"$tmp/scan" 2>&1 || scan_failed=1
grep -qv $'^.*(.*)\t/dev/' "$tmp/scan" && scan_failed=1
pass_or_fail ports-scan "$scan_failed" "output [$(cat "$tmp/scan")]"

# Another program holding the port: the open fails as busy.
flock -o "$line" -c "echo held >'$tmp/held'; sleep 5" >/dev/null 2>&1 &
background_pids+=($!)
if wait_for "$tmp/held"; then
  expect_like open-busy 6 "" "The port is in use: PID" -- text --port "$line" '$01M'
else
  pass_or_fail open-busy 1 "flock did not take the port"
fi

finish
