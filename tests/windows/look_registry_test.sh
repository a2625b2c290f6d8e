#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The look is kept in the registry where the program has always kept it:
# written by the window's settings code and seen by `reg query`, and a value
# put there by `reg add` is the look the program reads.
#   look_registry_test.sh RUNNER... --prefix DIR ... PROBE.exe
set -u
args=("$@")
probe=${args[${#args[@]} - 1]}
run=("${args[@]:0:${#args[@]}-1}")
. "$(dirname "$0")/../cli_test_lib.sh"
key='HKCU\Software\应用程序向导生成的本地应用程序\qelmor\Workspace'

"${run[@]}" reg delete "$key" /f >/dev/null 2>&1
out=$("${run[@]}" "$probe" read)
[ "$out" = 210 ]
pass_or_fail default-look $? "read [$out]"

"${run[@]}" "$probe" write 215
out=$("${run[@]}" reg query "$key" /v ApplicationLook)
grep -Eq 'ApplicationLook[[:space:]]+REG_DWORD[[:space:]]+0xd7' <<<"$out"
pass_or_fail written-as-dword $? "reg query [$out]"

"${run[@]}" reg add "$key" /v ApplicationLook /t REG_DWORD /d 209 /f >/dev/null
out=$("${run[@]}" "$probe" read)
[ "$out" = 209 ]
pass_or_fail read-from-registry $? "read [$out]"
finish
