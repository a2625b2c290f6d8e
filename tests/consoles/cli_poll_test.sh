#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qelmor-cli poll: a workspace's polls run against a slave we did not write
# (pymodbus on a socat pseudo-terminal pair, its registers packed with
# Python's struct) and against qelmor-sim; bad files and a missing port.
set -u
cli="$1"
sim="$2"
here="$(dirname "$0")"
. "$here/../cli_test_lib.sh"
cli_run=("$cli")
nl=$'\n'
tab=$'\t'

cat >"$tmp/typed.json" <<'JSON'
{"format": "qelmor-workspace", "version": 1,
 "port": {"baud": 9600, "response_timeout_ms": 1000},
 "polls": [
  {"name": "Typed", "slave": 1, "function": 3, "start": 0, "quantity": 18, "period_ms": 100,
   "rows": [{"name": "i32", "address": 0, "type": "int32"},
            {"name": "f32", "address": 2, "type": "float32", "order": "CDAB", "scale": 2,
             "unit": "V"},
            {"name": "u64", "address": 8, "type": "uint64", "order": "DCBA"},
            {"name": "label", "address": 13, "type": "ascii", "registers": 3},
            {"name": "nan", "address": 16, "type": "float32"}]},
  {"name": "Coils", "slave": 1, "function": 1, "start": 0, "quantity": 2, "period_ms": 100}
 ]}
JSON

start_pymodbus "$cli"

typed="Typed${tab}i32=-123456${tab}f32=3 V${tab}u64=18446744073709551614${tab}label=Pump 7${tab}nan=NaN"
coils="Coils${tab}0=1${tab}1=0"
# Both due at the start, in the file's order; a busy machine may make a
# cycle late, which the line then says: compare without that.
timeout 60 "$cli" poll "$tmp/typed.json" --port "$tmp/master" --cycles 2 --csv "$tmp/log.csv" \
  >"$tmp/out" 2>"$tmp/err"
code=$?
sed "s/${tab}late [0-9]* ms\$//" "$tmp/out" | sort >"$tmp/sorted"
check pymodbus-poll-exit "[ $code = 0 ]"
check pymodbus-poll-lines \
  "[ \"\$(cat "$tmp/sorted")\" = \"${coils}${nl}${coils}${nl}${typed}${nl}${typed}\" ]"
check pymodbus-poll-csv-header \
  "[ \"\$(head -1 "$tmp/log.csv")\" = \$'time,poll,status,Typed/i32,Typed/f32,Typed/u64,Typed/label,Typed/nan,Coils/0,Coils/1\\r' ]"
check pymodbus-poll-csv-rows "[ \$(grep -c ',Typed,正常/Good,-123456,3 V,18446744073709551614,Pump 7,NaN,,' "$tmp/log.csv") = 2 ]"
check pymodbus-poll-csv-coils "[ \$(grep -c ',Coils,正常/Good,,,,,,1,0' "$tmp/log.csv") = 2 ]"
# A second run appends below the same header.
timeout 60 "$cli" poll "$tmp/typed.json" --port "$tmp/master" --cycles 1 --csv "$tmp/log.csv" >/dev/null 2>&1
check pymodbus-poll-csv-appends "[ \$(grep -c '^time,' "$tmp/log.csv") = 1 ] && [ \$(wc -l <"$tmp/log.csv") = 7 ]"

# An exception is named on the poll's line and gives the run exit 7.
cat >"$tmp/missing.json" <<'JSON'
{"format": "qelmor-workspace", "version": 1, "port": {"response_timeout_ms": 1000},
 "polls": [{"name": "Far", "slave": 1, "function": 3, "start": 200, "quantity": 1}]}
JSON
expect pymodbus-poll-exception 7 "Far${tab}异常/Exception 02：非法数据地址/Illegal data address${nl}" "" \
  -- poll "$tmp/missing.json" --port "$tmp/master" --cycles 1
stop_background

# qelmor-sim: a slave that does not answer gives exit 1; the port from the file.
start_sim "$sim" --modbus 1
cat >"$tmp/sim.json" <<JSON
{"format": "qelmor-workspace", "version": 1,
 "port": {"name": "$line", "response_timeout_ms": 300},
 "polls": [{"name": "Here", "slave": 1, "function": 3, "start": 4, "quantity": 2, "period_ms": 1000},
           {"name": "Away", "slave": 9, "function": 3, "start": 0, "quantity": 1, "period_ms": 1000}]}
JSON
expect poll-no-reply 1 "Here${tab}4=4${tab}5=5${nl}Away${tab}无回复/No reply${nl}" "" \
  -- poll "$tmp/sim.json" --cycles 1

# Bad files and lines: exit 2 with what is wrong, before any port is opened.
printf '{"format": "qelmor-workspace", "version": 3, "polls": []}' >"$tmp/v3.json"
printf '{"format": "qelmor-workspace", "version": 1, "polls": [{"name": "A", "slave": 1, "function": 3, "start": 0, "quantity": 2, "rows": [{"address": 1, "type": "int32"}]}]}' >"$tmp/row.json"
printf '{"format": "qelmor-workspace", "version": 1, "polls": []}' >"$tmp/noport.json"
printf '{"format": "qelmor-workspace", "version": 1, "polls": [{"slave": 1, "function": 3, "start": 0, "quantity": 1, "enabled": false}]}' >"$tmp/off.json"
expect poll-newer-version 2 "" "version: 3 is newer than this qelmor reads (1)" -- poll "$tmp/v3.json" --port /dev/null
expect poll-row-outside 2 "" "polls[0] (A).rows[0].address: the row's registers are not all within the poll's 0-1" \
  -- poll "$tmp/row.json" --port /dev/null
expect poll-no-file 2 "" "cannot open" -- poll "$tmp/nothing.json" --port /dev/null
expect poll-no-port 2 "" "the workspace names no port: give --port" -- poll "$tmp/noport.json"
expect poll-port-not-opened 6 "" "" -- poll "$tmp/noport.json" --port /dev/qelmor-no-such-port
start_sim "$sim" --modbus 1
expect poll-none-on 2 "" "no poll is on" -- poll "$tmp/off.json" --port "$line"
finish
