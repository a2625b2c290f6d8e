#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qelmor-cli --log [--csv] on text, hex and modbus against lines served by
# qelmor-sim: the log holds the record line or CSV row of every exchange,
# read back with Python's csv module; a log cut by a kill keeps every line
# it finished; a log that cannot be written says so; a full disk stops the
# run with the log ending at its last whole line; exchanges with no reply
# are rows too.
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

# Text: the record line as printed by --repeat, CR LF ended; the device's
# CR that ends its reply is the line's end, not written raw into the line.
"$cli" text --port "$line" --fast --repeat 3 --period 20 --log "$tmp/text.log" '#05' \
  >"$tmp/text.out" 2>/dev/null
python3 - "$tmp/text.log" <<'PY' && pass_or_fail text-log-lines 0 || pass_or_fail text-log-lines 1
import re, sys
data = open(sys.argv[1], "rb").read().decode("utf-8")
lines = data.split("\r\n")
assert lines[-1] == "" and len(lines) == 4, lines
for l in lines[:-1]:
    assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d 发送/Send：#05 回复/Reply：>[-+0-9.]+", l), l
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

# Exchanges that bring nothing back are rows of the log too, saying so.
"$cli" text --port "$line" --fast --timeout 20 --repeat 3 --period 0 --log "$tmp/silent.log" '#09' \
  >/dev/null 2>&1
pass_or_fail silent-exchanges-exit-1 $(($? == 1 ? 0 : 1))
"$cli" hex --port "$line" --repeat 2 --period 0 --log "$tmp/silent.csv" \
  "$("$cli" request 7 3 0 2)" >/dev/null 2>&1
python3 - "$tmp/silent.log" "$tmp/silent.csv" <<'PY' && pass_or_fail silent-rows 0 || pass_or_fail silent-rows 1
import csv, re, sys
lines = open(sys.argv[1], "rb").read().decode("utf-8").split("\r\n")
assert lines[-1] == "" and len(lines) == 4, lines
for l in lines[:-1]:
    assert re.fullmatch(r"\S+ \S+ 发送/Send：#09 回复/Reply：无回复/No reply", l), l
rows = list(csv.reader(open(sys.argv[2], newline="", encoding="utf-8")))[1:]
assert len(rows) == 2 and all(r[2] == "无回复/No reply" and len(r) == 3 for r in rows), rows
PY

# A run that finds its log ending inside a row starts on a line of its own.
printf 'time,command,reply,values\r\n2026-12-13T13:09:29.439+00:00,#05,>+1' >"$tmp/torn.csv"
"$cli" text --port "$line" --fast --repeat 2 --period 0 --log "$tmp/torn.csv" '#05' \
  >/dev/null 2>&1
python3 - "$tmp/torn.csv" <<'PY' && pass_or_fail torn-log-append 0 || pass_or_fail torn-log-append 1
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))
assert rows[1] == ["2026-12-13T13:09:29.439+00:00", "#05", ">+1"], rows[1]
assert len(rows) == 4 and all(r[1] == "#05" and len(r[0]) == 29 for r in rows[2:]), rows
PY

# A full disk (a small tmpfs; mounting one needs root): the run stops with
# exit 9 and the log ends at its last whole row.
if [ "$(id -u)" = 0 ] && mkdir -p "$tmp/disk" && mount -t tmpfs -o size=16k tmpfs "$tmp/disk" 2>/dev/null; then
  timeout 120 "$cli" text --port "$line" --fast --repeat 100000 --period 0 \
    --log "$tmp/disk/loop.csv" '#05' >"$tmp/full.out" 2>"$tmp/full.err"
  code=$?
  pass_or_fail full-disk-exit-9 $((code == 9 ? 0 : 1)) "exit $code: $(cat "$tmp/full.err")"
  grep -q "No space left on device" "$tmp/full.err"
  pass_or_fail full-disk-said $? "$(cat "$tmp/full.err")"
  python3 - "$tmp/disk/loop.csv" "$tmp/full.out" <<'PY' && pass_or_fail full-disk-whole-rows 0 || pass_or_fail full-disk-whole-rows 1
import csv, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\r\n"), data[-40:]
rows = list(csv.reader(data.decode("utf-8").splitlines(keepends=True)))[1:]
assert len(rows) > 10 and all(len(r) == 11 and r[1] == "#05" for r in rows), rows[-3:]
# The run stopped at the row it could not write: one exchange more than rows.
printed = open(sys.argv[2], encoding="utf-8").read().splitlines()
assert len(printed) == len(rows) + 1, (len(printed), len(rows))
PY
  umount -l "$tmp/disk"
else
  echo "skip full-disk: mounting a small tmpfs needs root"
fi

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
