#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs qelmor-cli request / decode and checks their exact output and exit codes.
set -u
cli="$1"
. "$(dirname "$0")/../cli_test_lib.sh"
cli_run=("$cli")

nl=$'\n'
expect read-holding 0 "01 03 00 00 00 01 84 0a ${nl}" "" -- request 1 3 0 1
expect write-register-decimal 0 "01 06 00 01 01 2c d8 47 ${nl}" "" -- request 1 6 1 0 300 10进制
expect write-registers 0 "01 10 00 00 00 04 08 00 0a 00 0a 00 0a 00 0a 24 7e ${nl}" "" \
  -- request 1 16 0 4 000a
expect write-coils 0 "01 0f 00 13 00 0a 02 cd 01 72 cb ${nl}" "" -- request 1 15 19 10 CD01
expect unsupported 1 "" "unsupported function code 4" -- request 1 4 0 1
expect negative-quantity 1 "" "quantity -1" -- request 1 16 0 -1 0001
expect request-not-a-number 2 "" "" -- request one 3 0 1
expect request-missing-quantity 2 "" "" -- request 1 3 0
# Nothing is cut to fit: a slave, address or value one past its field, a quantity
# past the protocol's limit, a read from the broadcast address are refused.
expect slave-past-a-byte 2 "" "SLAVE" -- request 256 6 0 0 0001
expect address-past-the-space 2 "" "ADDRESS" -- request 1 3 65536 1
expect quantity-past-the-limit 2 "" "1–125" -- request 1 3 0 126
expect read-past-the-space 2 "" "qelmor-cli: " -- request 1 3 65535 2
expect broadcast-read 2 "" "qelmor-cli: " -- request 0 3 0 1
expect register-past-16-bits 2 "" "0000–FFFF" -- request 1 6 0 0 10000
expect decimal-past-16-bits 2 "" "0–65535" -- request 1 6 0 0 65536 10进制
expect register-not-hex 2 "" "DATA" -- request 1 6 0 0 12G4
expect registers-of-two-lengths 2 "" "DATA" -- request 1 16 0 2 000a0
expect coils-short-of-a-byte 2 "" "DATA" -- request 1 15 0 10 CD
expect unknown-radix 2 "" "RADIX" -- request 1 6 0 0 300 8进制
expect broadcast-write 0 "00 06 00 00 ff ff 89 ab ${nl}" "" -- request 0 6 0 0 ffff
expect decode-long 0 "720906 ${nl}" "" -- decode 4 "01 03 04 00 0a 00 0b 00 00 "
expect decode-hex 0 "000A 000B ${nl}" "" -- decode 1 "01 03 04 00 0a 00 0b 2a 37 "
expect decode-float 0 "10.000000 ${nl}" "" -- decode 3 "01 03 04 00 00 41 20 "
expect decode-data 0 "01 83 02 c0 f1 ${nl}" "" -- decode 0 "01 83 02 c0 f1 "
expect decode-empty 0 "${nl}" "" -- decode 2 ""
expect decode-format-9 2 "" "FORMAT" -- decode 9 "01 03 02 00 01 "
expect decode-format-negative 2 "" "" -- decode -1 "01 03 02 00 01 "

finish
