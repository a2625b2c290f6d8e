#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli search against lines served by qelmor-sim and checks its
# output and exit codes.
set -u
cli="$1"
sim="$2"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

nl=$'\n'
tab=$'\t'

start_sim "$sim" --char 05 --char 09:7018 --modbus 1
expect finds-first 0 "05${tab}!057017\\x0d${nl}" "" -- search --port "$line" --time1 200 --time2 10

# A module answering later than the wait is credited to the address its reply names.
start_sim "$sim" --char 05 --delay 250
expect late-reply-keeps-its-address 0 "05${tab}!057017\\x0d${nl}" "" -- search --port "$line"
start_sim "$sim" --char 05
expect finds-fast 0 "05${tab}!057017\\x0d${nl}" "" -- search --port "$line" --fast --timeout 200

start_sim "$sim" --modbus 1
expect finds-none 1 "" "没有可用的连接/There is no available connection" -- \
  search --port "$line" --time1 10 --time2 5

expect no-port 6 "" "cannot open" -- search --port /dev/qelmor-no-such-port

finish
