#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window's console test (console_com_port_test.cpp) under Wine with
# COM5 of the prefix linked to the pseudo-terminal of qelmor-sim.
#   console_com_port_test.sh RUNNER... --prefix DIR ... TEST.exe QELMOR-SIM
set -u
args=("$@")
count=${#args[@]}
sim=${args[count - 1]}
test_exe=${args[count - 2]}
run=("${args[@]:0:count-2}")
prefix=""
for ((i = 0; i + 1 < ${#run[@]}; i++)); do
  [ "${run[i]}" = "--prefix" ] && prefix=${run[i + 1]}
done
. "$(dirname "$0")/../cli_test_lib.sh"

"${run[@]}" --prepare
start_sim "$sim" --link "$prefix/dosdevices/com5"
"${run[@]}" "$test_exe"
pass_or_fail consoles-over-com5 $? "see the Qt Test output above"
finish
