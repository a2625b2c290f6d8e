#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qelmor-cli modbus --type / --order against qelmor-sim and against a slave we
# did not write (pymodbus on one end of a socat pseudo-terminal pair), whose
# registers hold values packed with Python's struct.
set -u
cli="$1"
sim="$2"
here="$(dirname "$0")"
. "$here/../cli_test_lib.sh"
cli_run=("$cli")
nl=$'\n'
fast_read=(--fast --timeout 1000)

# qelmor-sim's holding register N holds N.
start_sim "$sim" --modbus 1
expect typed-int32 0 "1 131075${nl}" "" \
  -- modbus --port "$line" --quantity 4 --type int32 "${fast_read[@]}"
expect typed-int32-cdab 0 "65536 196610${nl}" "" \
  -- modbus --port "$line" --quantity 4 --type int32 --order cdab "${fast_read[@]}"
expect typed-hex 0 "0000 0001 0002 0003${nl}" "" \
  -- modbus --port "$line" --quantity 4 --type hex "${fast_read[@]}"
expect typed-bin 0 "0000000000000011${nl}" "" \
  -- modbus --port "$line" --address 3 --type bin "${fast_read[@]}"
expect typed-exception 7 "" "Illegal data address" \
  -- modbus --port "$line" --address 20000 --quantity 2 --type float32 "${fast_read[@]}"

# Refused before the port is opened (a port that does not exist would give 6).
while IFS='|' read -r name args reason; do
  # shellcheck disable=SC2086
  expect "typed-refused-$name" 2 "" "$reason" -- modbus --port /dev/qelmor-no-such-port $args
done <<'CASES'
not-whole|--quantity 3 --type int32|--quantity 3 is not a whole number of int32 values (2 registers each)
coils|--function 1 --type int16|--type needs a register read
write|--function 6 --value 1 --type int16|--type needs a register read
with-format|--type int16 --format 1|excludes
order-alone|--order CDAB|--order requires --type
bad-type|--type int17|int17
bad-order|--type int32 --order ABDC|ABDC
CASES

# pymodbus on a pty pair made by socat.
start_pymodbus "$cli"
while IFS='|' read -r name want args; do
  # shellcheck disable=SC2086
  expect "pymodbus-$name" 0 "$want$nl" "" -- modbus --port "$tmp/master" $args "${fast_read[@]}"
done <<'CASES'
int32-abcd|-123456|--address 0 --quantity 2 --type int32
float32-cdab|1.5|--address 2 --quantity 2 --type float32 --order CDAB
float64|-2.25|--address 4 --quantity 4 --type float64
uint64-dcba|18446744073709551614|--address 8 --quantity 4 --type uint64 --order DCBA
int16-badc|-2|--address 12 --type int16 --order BADC
ascii|Pump 7|--address 13 --quantity 3 --type ascii
nan|NaN|--address 16 --quantity 2 --type float32
input-registers|1005 1006|--function 4 --address 5 --quantity 2 --type uint16
CASES
expect pymodbus-exception 7 "" "Illegal data address" \
  -- modbus --port "$tmp/master" --address 200 --quantity 2 --type uint16 "${fast_read[@]}"
[ -s "$tmp/pymodbus.err" ] && echo "pymodbus said: $(cat "$tmp/pymodbus.err")"
finish
