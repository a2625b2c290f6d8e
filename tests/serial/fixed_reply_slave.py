# SPDX-License-Identifier: GPL-3.0-or-later
"""A slave that lies: on a pseudo-terminal of its own, it answers every
request with the same bytes (given in hex, the CRC appended), whatever was
asked. Prints the device path, then serves until killed."""

import os
import select
import sys
import termios
import tty


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def main():
    body = bytes.fromhex(sys.argv[1])
    reply = body + crc16(body)
    master, slave = os.openpty()
    tty.setraw(slave)
    attrs = termios.tcgetattr(slave)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    print(os.ttyname(slave), flush=True)
    os.close(slave)  # a holder of the line's end would keep the client out
    request = b""
    while True:
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                request += os.read(master, 512)
            except OSError:
                request = b""  # no client on the line
                select.select([], [], [], 0.02)
            continue
        if len(request) >= 8:
            os.write(master, reply)
        request = b""


main()
