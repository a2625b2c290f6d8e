#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qelmor-cli on a modbus-tcp:// port: modbus and hex against pymodbus's and
# libmodbus's servers, the record of the frame as sent, a reply of another
# transaction, a dropped connection, and the character commands refused; the
# scan of a server's unit ids against pymodbus and servers that lie.
set -u
cli="$1"
libmodbus_server="$2"
peers="$(dirname "$0")/modbus_tcp_peers.py"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")
py=/usr/bin/python3

# Starts a server (libmodbus, or a mode of modbus_tcp_peers.py) and sets $url.
serve() {
  local port
  port=$(free_port)
  if [ "$1" = libmodbus ]; then
    "$libmodbus_server" "$port" 2>/dev/null &
  else
    "$py" "$peers" "$1" "$port" 2>/dev/null &
  fi
  background_pids+=($!)
  url="modbus-tcp://127.0.0.1:$port"
  # Python takes its time to start on a loaded machine.
  wait_listening "$port" 30 || echo "the $1 server did not listen on $port"
}

nl=$'\n'
tab=$'\t'
cat >"$tmp/tcp.json" <<'JSON'
{"format": "qelmor-workspace", "version": 1, "port": {"response_timeout_ms": 2000},
 "polls": [{"name": "Regs", "slave": 1, "function": 3, "start": 2, "quantity": 8,
            "rows": [{"name": "r2", "address": 2, "type": "uint16"},
                     {"name": "r9", "address": 9, "type": "hex"}]}]}
JSON
cat >"$tmp/far.json" <<'JSON'
{"format": "qelmor-workspace", "version": 1, "port": {"response_timeout_ms": 2000},
 "polls": [{"name": "Far", "slave": 1, "function": 3, "start": 1000, "quantity": 1}]}
JSON
for peer in pymodbus libmodbus; do
  serve "$peer"
  expect "$peer-read" 0 "0002 0003 0004 ${nl}" "" -- modbus --port "$url" --address 2 \
    --quantity 3 --format 1
  expect "$peer-read-fast" 0 "32770 32771 ${nl}" "" -- modbus --fast --port "$url" --function 4 \
    --address 2 --quantity 2 --format 8
  # Units 0 and 255 pass as typed: reads of unit 0 are no broadcast here.
  expect "$peer-unit-0" 0 "0005 ${nl}" "" -- modbus --port "$url" --slave 0 --address 5 --format 1
  expect "$peer-unit-255" 0 "0005 ${nl}" "" -- modbus --port "$url" --slave 255 --address 5 \
    --format 1
  expect "$peer-write" 0 "00 01 00 00 00 06 01 06 00 09 12 34 ${nl}" "" -- modbus --port "$url" \
    --function 6 --address 9 --value 1234
  expect "$peer-read-back" 0 "1234 ${nl}" "" -- modbus --port "$url" --address 9 --format 1
  # A workspace's polls over the server: MBAP out, the reply judged as an RTU one.
  expect "$peer-poll" 0 "Regs${tab}r2=2${tab}r9=1234${nl}" "" -- poll "$tmp/tcp.json" \
    --port "$url" --cycles 1
  expect "$peer-poll-exception" 7 "Far${tab}异常/Exception 02：非法数据地址/Illegal data address${nl}" \
    "" -- poll "$tmp/far.json" --port "$url" --cycles 1
  expect "$peer-exception" 7 "" "异常/Exception 02：非法数据地址/Illegal data address" -- \
    modbus --port "$url" --address 1000
  # hex: unit id and PDU as typed, the reply with its header.
  expect "$peer-hex" 0 "00 01 00 00 00 05 01 03 02 00 04 ${nl}" "" -- hex --port "$url" \
    "01 03 00 04 00 01"
  expect "$peer-hex-decoded" 0 "0004 ${nl}" "" -- hex --port "$url" --format 1 "01 03 00 04 00 01"
  # The record has the frame as sent, with counting transaction ids.
  rm -f "$tmp/log.txt"
  expect "$peer-repeat" 0 "0004 ${nl}0004 ${nl}" "" -- modbus --port "$url" --address 4 \
    --format 1 --repeat 2 --period 10 --log "$tmp/log.txt"
  check "$peer-record" '[ "$(sed "s/^[-0-9: ]*//; s/\r$//" "$tmp/log.txt")" = "发送/Send：00 01 00 00 00 06 01 03 00 04 00 01  回复/Reply：0004 
发送/Send：00 02 00 00 00 06 01 03 00 04 00 01  回复/Reply：0004 " ]'
  stop_background
done

serve pymodbus
expect hex-with-rtu-crc 3 "" "A Modbus TCP request has no CRC" -- hex --port "$url" \
  "01 03 00 00 00 01 84 0a"
expect text-refused 2 "" "needs a serial line" -- text --port "$url" '$01M'
expect search-refused 2 "" "needs a serial line" -- search --port "$url"
expect search-bauds-refused 2 "" "needs a serial line" -- search --port "$url" --bauds 9600
stop_background

serve wrong-tid
expect another-transaction 1 "" "nothing received" -- modbus --fast --port "$url"
stop_background
serve stale
expect stale-then-right 0 "0001 ${nl}" "" -- modbus --port "$url" --format 1
stop_background
serve drop-once
expect dropped 5 "" "The connection to the Modbus TCP server was lost" -- modbus --port "$url"
stop_background
serve flood
expect flood 5 "" "The Modbus TCP server sent more than any reply can be" -- \
  modbus --fast --timeout 5000 --port "$url"
stop_background

# The scan over a server: unit ids alone, each probed under MBAP; pymodbus
# answers units it has not with its gateway exception, which is no device.
tab=$'\t'
ms="[0-9]*.[0-9] ms"
serve pymodbus-units
expect_like scan-units 0 \
  "1${tab}-${tab}-${tab}${ms}${tab}qelmor tests; PMU; 3.0${nl}5${tab}-${tab}-${tab}${ms}${tab}qelmor tests; PMU; 3.0${nl}200${tab}-${tab}-${tab}${ms}${tab}qelmor tests; PMU; 3.0${nl}" \
  "" -- scan --port "$url" --ids 1-10,199-201 --timeout 2000
expect scan-units-none 1 "" "no device answered" -- scan --port "$url" --ids 2-4 --timeout 2000
expect scan-no-line 2 "" "a Modbus TCP server is scanned by unit id alone" -- \
  scan --port "$url" --bauds 9600
expect scan-no-frames 2 "" "a Modbus TCP server is scanned by unit id alone" -- \
  scan --port "$url" --formats 8E1
stop_background
# Servers that lie: a reply under another transaction id, or one that comes a
# request late, is never taken for the unit probed; stale frames before the
# right one are passed over; a flood ends the scan as the port's loss.
serve wrong-tid
expect scan-another-transaction 1 "" "no device answered" -- scan --port "$url" --ids 1-5 \
  --timeout 200
stop_background
serve late
expect scan-late 1 "" "no device answered" -- scan --port "$url" --ids 1-5 --timeout 200
stop_background
serve stale
expect_like scan-stale-then-right 0 "3${tab}-${tab}-${tab}${ms}${tab}${nl}4${tab}-${tab}-${tab}${ms}${tab}${nl}" \
  "" -- scan --port "$url" --ids 3,4 --timeout 2000
stop_background
serve flood
expect scan-flood 5 "" "the port has gone" -- scan --port "$url" --ids 1-5 --timeout 2000
stop_background

port=$(free_port)
expect refused 6 "" "Connection refused" -- modbus --port "modbus-tcp://127.0.0.1:$port"
expect malformed 6 "" "modbus-tcp://HOST[:PORT]" -- modbus --port "modbus-tcp://127.0.0.1:0"

finish
