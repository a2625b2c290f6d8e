#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qelmor-cli --log [--csv] on text, hex and modbus against lines served by
# qelmor-sim: the log holds the record line or CSV row of every exchange,
# read back with Python's csv module; a log cut by a kill keeps every line
# it finished; a log that cannot be written says so.
set -u
cli="$1"
sim="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

# Python's csv module reads FILE; checks its rows against what the loop printed.
check_csv() {  # NAME CSV STDOUT ROWS
  python3 - "$2" "$3" "$4" <<'PY' && pass_or_fail "$1" 0 || pass_or_fail "$1" 1
import csv, datetime, sys
path, printed, want = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["time", "command", "reply", "values"], rows[0]
rows = rows[1:]
assert len(rows) == want, (len(rows), want)
lines = open(printed, encoding="utf-8").read().splitlines()
for row, line in zip(rows, lines):
    datetime.datetime.fromisoformat(row[0])
    assert row[0][19] == "." and len(row[0]) == 29, row[0]
    # modbus prints the decoded values; the row holds them one per column.
    assert row[2] == line, (row, line)
    assert row[3:] == line.split(), (row, line)
PY
}

start_sim "$sim" --char 05 --modbus 1
"$cli" modbus --port "$line" --quantity 4 --format 2 --repeat 4 --period 20 --fast \
  --log "$tmp/loop.csv" --csv >"$tmp/modbus.out" 2>"$tmp/modbus.err"
pass_or_fail modbus-log-runs $? "$(cat "$tmp/modbus.err")"
check_csv modbus-csv-reads-back "$tmp/loop.csv" "$tmp/modbus.out" 4

# A second run appends to the same log, under the one header.
"$cli" modbus --port "$line" --quantity 4 --format 2 --repeat 2 --period 20 --fast \
  --log "$tmp/loop.csv" >>"$tmp/modbus.out" 2>/dev/null
check_csv modbus-csv-appends "$tmp/loop.csv" "$tmp/modbus.out" 6

# Text: the record line exactly as printed by --repeat, CR LF ended.
"$cli" text --port "$line" --fast --repeat 3 --period 20 --log "$tmp/text.log" '#05' \
  >"$tmp/text.out" 2>/dev/null
python3 - "$tmp/text.log" <<'PY' && pass_or_fail text-log-lines 0 || pass_or_fail text-log-lines 1
import re, sys
data = open(sys.argv[1], "rb").read().decode("utf-8")
lines = data.split("\r\n")
assert lines[-1] == "" and len(lines) == 4, lines
for l in lines[:-1]:
    assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d 发送/Send：#05 回复/Reply：>[-+0-9.]+\r", l), l
PY

# Hex as CSV: the analog values of a character reply are not asked for
# here; a Modbus frame decoded as HEX gives its words.
read_request=$("$cli" request 1 3 0 2)
"$cli" hex --port "$line" --fast --repeat 2 --period 20 --format 1 --log "$tmp/hex.csv" \
  "$read_request" >/dev/null 2>&1
python3 - "$tmp/hex.csv" <<'PY' && pass_or_fail hex-csv-words 0 || pass_or_fail hex-csv-words 1
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))[1:]
assert len(rows) == 2 and all(r[3:] == ["0000", "0001"] for r in rows), rows
PY

expect log-cannot-be-written 9 "" "cannot write the log" \
  -- hex --port "$line" --repeat 2 --log "$tmp/no/such/folder/log.txt" "$read_request"

# Killed in the middle of a long loop: every finished row is whole.
"$cli" modbus --port "$line" --quantity 2 --format 2 --repeat 1000000 --period 0 --fast \
  --log "$tmp/killed.csv" >/dev/null 2>&1 &
looper=$!
background_pids+=("$looper")
# 31 lines: the header and 30 rows.
for _ in $(seq 200); do
  [ "$({ wc -l <"$tmp/killed.csv"; } 2>/dev/null || echo 0)" -ge 31 ] && break
  sleep 0.05
done
kill -9 "$looper"
wait "$looper" 2>/dev/null
python3 - "$tmp/killed.csv" <<'PY' && pass_or_fail killed-log-whole 0 || pass_or_fail killed-log-whole 1
import csv, sys
data = open(sys.argv[1], "rb").read().decode("utf-8")
whole = data[: data.rfind("\r\n") + 2]
rows = list(csv.reader(whole.splitlines(keepends=True)))[1:]
assert len(rows) >= 30, len(rows)
assert all(len(r) == 5 and r[3:] == ["00000", "00001"] for r in rows), rows[-3:]
PY

finish
