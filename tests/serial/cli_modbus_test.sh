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

# Requests the protocol does not allow are refused before the port is even
# opened (a port that does not exist would give 6): exit 2 and the limit.
while IFS='|' read -r name args reason; do
  # shellcheck disable=SC2086
  expect "modbus-refused-$name" 2 "" "$reason" -- modbus --port /dev/qelmor-no-such-port $args
done <<'CASES'
16-quantity-128|--function 16 --quantity 128 --value 0001|Quantity out of range：1–123
16-quantity-124|--function 16 --quantity 124 --value 0001|Quantity out of range：1–123
15-quantity-1969|--function 15 --quantity 1969 --value 00|Quantity out of range：1–1968
3-quantity-0|--function 3 --quantity 0|Quantity out of range：1–125
3-quantity-126|--function 3 --quantity 126|Quantity out of range：1–125
1-quantity-2001|--function 1 --quantity 2001|Quantity out of range：1–2000
past-65536|--function 3 --address 65500 --quantity 100|Start address plus quantity passes 65536
broadcast-read|--slave 0 --function 3|Slave 0 is a broadcast: it takes writes only
6-0x12|--function 6 --value 0x12|The value is not hex digits
6-xyz|--function 6 --value xyz|The value is not hex digits
6-12G4|--function 6 --value 12G4|The value is not hex digits
6-none|--function 6|No value to write
6-10000|--function 6 --value 10000|Value out of range：0000–FFFF
16-FF|--function 16 --quantity 2 --value FF|The value needs 4, 8 or 16 hex digits
16-not-a-multiple|--function 16 --quantity 3 --value 00010002|not a whole number of values
15-short|--function 15 --quantity 10 --value CD|The value needs 4 hex digits
5-1|--function 5 --value 1|A coil is set by：FF00, 0001, on, 0000, off
CASES

# Every form of a coil's state switches it as it says.
start_sim "$sim" --modbus 1
while read -r value state crc; do
  "$cli" modbus --port "$line" --function 5 --address 7 --value "$value" "${fast_read[@]}" >/dev/null
  expect "modbus-coil-$value" 0 "01 01 01 0$state $crc ${nl}" "" \
    -- modbus --port "$line" --function 1 --address 7 "${fast_read[@]}"
done <<'CASES'
FF00 1 90 48
off 0 51 88
on 1 90 48
0000 0 51 88
0001 1 90 48
CASES

# A write's acknowledgement is shown as received in any format.
expect modbus-write-echo-format-1 0 "01 10 00 00 00 02 41 c8 ${nl}" "" \
  -- modbus --port "$line" --function 16 --quantity 2 --value 00010002 --format 1 "${fast_read[@]}"

# Slave 0: every device takes the write, none answers, and that is success.
for fast in "" "${fast_read[*]}"; do
  # shellcheck disable=SC2086
  expect "modbus-broadcast-write${fast:+-fast}" 0 "广播：不等回复/Broadcast: no reply is expected${nl}" "" \
    -- modbus --port "$line" --slave 0 --function 6 --address 9 --value 1234 $fast
done
expect modbus-broadcast-taken 0 "4660 ${nl}" "" \
  -- modbus --port "$line" --address 9 --format 8 "${fast_read[@]}"

# In a loop, a failed exchange gives its reason on its line, not a blank one.
expect modbus-repeat-says-why 7 \
  "异常/Exception 02：非法数据地址/Illegal data address${nl}异常/Exception 02：非法数据地址/Illegal data address${nl}" \
  "Illegal data address" \
  -- modbus --port "$line" --address 20000 --repeat 2 --period 10 "${fast_read[@]}"

# Long replies at low rates, the slave answering at the line's real pace: the
# fast read waits for their wire time; the fixed 300 ms cannot, and say so.
while read -r baud quantity; do
  start_sim "$sim" --modbus 1 --pace
  "$cli" modbus --port "$line" --baud "$baud" --quantity "$quantity" --fast --timeout 1000 \
    --format 8 >"$tmp/long" 2>"$tmp/long.err"
  check "modbus-long-fast-$baud-$quantity" \
    '[ $? = 0 ] && [ "$(wc -w <"$tmp/long")" = "$quantity" ] || { cat "$tmp/long.err"; false; }'
  start_sim "$sim" --modbus 1 --pace
  expect "modbus-long-fixed-wait-$baud-$quantity" 8 "" \
    "The reply needs longer than the read timing allows" \
    -- modbus --port "$line" --baud "$baud" --quantity "$quantity"
done <<'CASES'
4800 125
2400 60
1200 25
CASES

# A slave that acknowledges another write than the one asked: a bad reply.
start_lying_slave() {
  stop_background
  : >"$tmp/liar.out"
  /usr/bin/python3 "$(dirname "$0")/fixed_reply_slave.py" "$1" >"$tmp/liar.out" 2>"$tmp/liar.err" &
  background_pids+=($!)
  wait_for "$tmp/liar.out" || { echo "FAIL the lying slave printed no path: $(cat "$tmp/liar.err")"; exit 1; }
  line=$(head -1 "$tmp/liar.out")
}
acknowledged=(modbus --function 16 --address 16 --quantity 2 --value 00010002 "${fast_read[@]}")
start_lying_slave 011000100002
expect modbus-acknowledgement-echoed 0 "01 10 00 10 00 02 40 0d ${nl}" "" \
  -- "${acknowledged[@]}" --port "$line"
for reply in 011000110002 011000100001; do
  start_lying_slave "$reply"
  expect "modbus-acknowledgement-$reply" 8 "" "Acknowledgement differs from the request" \
    -- "${acknowledged[@]}" --port "$line"
done
# An exception to a request whose byte count wrapped used to pass as good;
# now such a request is never sent, and an exception to a real one is named.
start_lying_slave 019002
expect modbus-exception-to-16 7 "" "非法数据地址/Illegal data address" \
  -- modbus --port "$line" --function 16 --quantity 2 --value 00010002 "${fast_read[@]}"

finish
