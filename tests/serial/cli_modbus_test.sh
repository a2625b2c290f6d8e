#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli modbus, and text / hex with --repeat and --fast, against
# lines served by qelmor-sim, with the faults that make a reply bad.
set -u
cli="$1"
sim="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

nl=$'\n'
stamp='[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'

# A fast read given a generous time-out: a busy machine may be slow to answer.
fast_read=(--fast --timeout 1000)
start_sim "$sim" --char 05 --modbus 1
for fast in "" "${fast_read[*]}"; do
  expect "modbus-read${fast:+-fast}" 0 "0000 0001 0002 0003 ${nl}" "" \
    -- modbus --port "$line" --slave 1 --function 3 --address 0 --quantity 4 --format 1 $fast
  expect "modbus-data${fast:+-fast}" 0 "01 03 02 00 05 78 47 ${nl}" "" \
    -- modbus --port "$line" --address 5 $fast
  expect "modbus-input-registers${fast:+-fast}" 0 "32768 32769 ${nl}" "" \
    -- modbus --port "$line" --function 4 --quantity 2 --format 8 $fast
  expect "modbus-exception${fast:+-fast}" 7 "" "异常/Exception 02：非法数据地址/Illegal data address" \
    -- modbus --port "$line" --address 20000 --format 1 $fast
  expect "modbus-no-reply${fast:+-fast}" 1 "" "nothing received" -- modbus --port "$line" --slave 2 ${fast:+--fast}
done
expect modbus-write 0 "01 06 00 03 00 ff 39 8a ${nl}" "" \
  -- modbus --port "$line" --function 6 --address 3 --value 00ff "${fast_read[@]}"
expect modbus-read-back 0 "255 ${nl}" "" \
  -- modbus --port "$line" --address 3 --format 8 "${fast_read[@]}"
expect modbus-repeat 0 "0000 ${nl}0000 ${nl}0000 ${nl}" "" \
  -- modbus --port "$line" --format 1 "${fast_read[@]}" --repeat 3 --period 50
expect modbus-usage 2 "" "" -- modbus --port "$line" --function 7
expect modbus-no-port 6 "" "cannot open" -- modbus --port /dev/qelmor-no-such-port

expect_like text-repeat 0 \
  "${stamp} 发送/Send：\$05M 回复/Reply：!057017\\\\x0d${nl}${stamp} 发送/Send：\$05M 回复/Reply：!057017\\\\x0d${nl}" \
  "" -- text --port "$line" "${fast_read[@]}" --repeat 2 --period 100 '$05M'
expect_like text-repeat-silence 1 "${stamp} 发送/Send：\$06M 回复/Reply：${nl}" "nothing received" \
  -- text --port "$line" --fast --timeout 20 --repeat 1 '$06M'
read_request=$("$cli" request 1 3 20000 2)
expect_like hex-repeat-marks-an-exception 0 \
  "${stamp} 发送/Send：${read_request} 回复/Reply：01 83 02 c0 f1 \\[异常/Exception 02\\]${nl}" "" \
  -- hex --port "$line" "${fast_read[@]}" --repeat 1 --format 3 "$read_request"

# Each fault makes the reply bad, and says how.
fault() {
  start_sim "$sim" --modbus 1 --fault "$1"
  expect "modbus-fault-$1" 8 "" "$2" -- modbus --port "$line" --quantity 2 --format 1 "${fast_read[@]}"
}
fault garbage=3 "回复错误/Bad reply："
fault partial=5 "长度错误/Wrong length"
fault wrong-slave "从站地址不符/Wrong slave address"
fault bad-crc "CRC错误/CRC error"

# A late reply is silence to the exchange; with --fast only its time-out is waited.
start_sim "$sim" --modbus 1 --delay 250
expect modbus-late 1 "" "nothing received" -- modbus --port "$line" --fast --timeout 50

finish
