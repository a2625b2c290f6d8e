#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli library dump / build and prepare on the demo library and on
# broken files, and checks their exact output and exit codes.
set -u
cli="$1"
demo_json="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

nl=$'\n'
"$cli" library build "$demo_json" "$tmp/demo.cfl"
"$cli" library build --ansi "$demo_json" "$tmp/demo-ansi.cfl"
"$cli" library dump "$tmp/demo.cfl" >"$tmp/dump.json"
"$cli" library dump "$tmp/demo-ansi.cfl" >"$tmp/dump-ansi.json"
"$cli" library build "$tmp/dump.json" "$tmp/again.cfl"

check build-dump-build-is-identical 'cmp -s "$tmp/demo.cfl" "$tmp/again.cfl"'
check ansi-form-reads-the-same 'cmp -s "$tmp/dump.json" "$tmp/dump-ansi.json"'
check ansi-form-is-smaller '[ $(stat -c %s "$tmp/demo-ansi.cfl") -lt $(stat -c %s "$tmp/demo.cfl") ]'
check dump-names-the-fields 'grep -q "\"radix\": \"16进制\"" "$tmp/dump.json"'

printf '\x04Demo\x02\x00\x00\x00\x01\x00\x00\x00' >"$tmp/short.cfl"
expect truncated-file 2 "" "record 1, protocol at byte 13" -- library dump "$tmp/short.cfl"
expect missing-file 2 "" "cannot open" -- library dump "$tmp/none.cfl"
# A folder or a FIFO is no library: a clear error, not an abort or a hang.
mkdir "$tmp/folder.cfl"
expect folder-as-library 2 "" "it is a folder, not a file" -- library dump "$tmp/folder.cfl"
expect folder-as-output 2 "" "it is a folder, not a file" -- library build "$demo_json" "$tmp/folder.cfl"
mkfifo "$tmp/fifo.cfl"
expect fifo-as-library 2 "" "it is not a regular file" -- library dump "$tmp/fifo.cfl"
expect fifo-as-output 2 "" "it is not a regular file" -- library build "$demo_json" "$tmp/fifo.cfl"
printf '{"records": [{"id": 1, "lable": "x"}]}' >"$tmp/typo.json"
expect unknown-field 2 "" 'record 1: unknown field "lable"' -- library build "$tmp/typo.json" "$tmp/x.cfl"
printf '{"records": [' >"$tmp/broken.json"
expect broken-json 2 "" "not valid JSON" -- library build "$tmp/broken.json" "$tmp/x.cfl"
printf '{"records": [{"level": 4294967296}]}' >"$tmp/big.json"
expect int-out-of-range 2 "" '"level" must be a 32-bit integer' -- library build "$tmp/big.json" "$tmp/x.cfl"

d="$tmp/demo.cfl"
expect char-plain 0 "\$1FM${nl}" "" -- prepare "$d" 3 --slave 1f
expect char-default-slave 0 "#01${nl}" "" -- prepare "$d" 6
expect char-address-dialog 0 "%0207080900${nl}" "" -- prepare "$d" 8 --slave 2 --new-address 7 --baud-index 5
expect char-choice-dialog 0 "%0101080A00${nl}" "" -- prepare "$d" 9 --choice 6
expect char-value-dialog-default 0 "%0101080600${nl}" "" -- prepare "$d" 10
expect char-value-dialog 0 "%0505080601${nl}" "" -- prepare "$d" 10 --slave 5 --value 01
expect modbus-read 0 "01 03 00 01 00 01 d5 ca ${nl}7${nl}" "" -- prepare "$d" 21
expect modbus-value 0 "01 06 00 01 00 03 98 0b ${nl}0${nl}" "" -- prepare "$d" 28 --value 3
expect modbus-choice 0 "01 06 00 02 00 01 e9 ca ${nl}0${nl}" "" -- prepare "$d" 30 --choice 1
expect not-level-3 1 "" "prepares nothing" -- prepare "$d" 1
expect no-such-id 1 "" "no record 99" -- prepare "$d" 99
expect bad-choice 2 "" "offers 3 options" -- prepare "$d" 30 --choice 3
expect bad-slave 2 "" "Invalid data: valid range 00–FF" -- prepare "$d" 3 --slave 1G
# Never cut to the broadcast address 00, nor wrapped into the register.
expect slave-above-ff 2 "" "Out of range: valid range 00–FF" -- prepare "$d" 28 --slave 100
expect slave-empty 2 "" "Nothing entered: valid range 00–FF" -- prepare "$d" 28 --slave ""
expect value-above-16-bits 2 "" "record 28: 数据超出范围：有效范围是 -32768–65535" -- prepare "$d" 28 --value 65536
expect value-not-decimal 2 "" "Invalid data: valid range -32768–65535" -- prepare "$d" 28 --value 3.5
expect value-above-long 2 "" "valid range -2147483648–2147483647" -- prepare "$d" 32 --value 2147483648
expect float-with-comma 2 "" "Invalid data" -- prepare "$d" 33 --value 3,14
expect float-overflow 2 "" "Out of range" -- prepare "$d" 33 --value 1e39
expect new-address-above-ff 2 "" "Out of range: valid range 00–FF" -- prepare "$d" 8 --new-address 100
expect new-address-letters 2 "" "Invalid data" -- prepare "$d" 8 --new-address GG
expect modbus-value-max 0 "01 06 00 01 ff ff d9 ba ${nl}0${nl}" "" -- prepare "$d" 28 --value 65535
expect bad-baud-index 2 "" "" -- prepare "$d" 8 --baud-index 7

finish
