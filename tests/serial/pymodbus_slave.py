# SPDX-License-Identifier: GPL-3.0-or-later
"""A Modbus RTU slave we did not write: pymodbus (Debian's python3-pymodbus),
serving slave 1 on the serial device given, until killed. Its holding
registers from 0 carry typed values packed with Python's struct, so a reader
is checked against values computed independently of it:

   0-1   int32   -123456      ABCD
   2-3   float32 1.5          CDAB (low word first)
   4-7   float64 -2.25        ABCD
   8-11  uint64  2**64 - 2    DCBA
  12     int16   -2           BADC
  13-15  ascii   "Pump 7"
  16-17  float32 NaN          ABCD
Input registers hold 1000 + their address; coils alternate on and off."""

import logging
import struct
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer


def words(data):
    return list(struct.unpack(">%dH" % (len(data) // 2), data))


def swap_bytes(data):
    return b"".join(data[i:i + 2][::-1] for i in range(0, len(data), 2))


def holding():
    regs = []
    regs += words(struct.pack(">i", -123456))
    regs += words(struct.pack(">f", 1.5))[::-1]
    regs += words(struct.pack(">d", -2.25))
    regs += words(struct.pack("<Q", 2**64 - 2))
    regs += words(swap_bytes(struct.pack(">h", -2)))
    regs += words(b"Pump 7")
    regs += words(struct.pack(">f", float("nan")))
    return regs + [0] * (100 - len(regs))


def main():
    logging.disable(logging.CRITICAL)
    slave = ModbusSlaveContext(
        hr=ModbusSequentialDataBlock(0, holding()),
        ir=ModbusSequentialDataBlock(0, [1000 + i for i in range(100)]),
        co=ModbusSequentialDataBlock(0, [i % 2 == 0 for i in range(100)]),
        di=ModbusSequentialDataBlock(0, [False] * 100),
        zero_mode=True)
    context = ModbusServerContext(slaves={1: slave}, single=False)
    StartSerialServer(context=context, framer=ModbusRtuFramer, port=sys.argv[1],
                      baudrate=int(sys.argv[2]) if len(sys.argv) > 2 else 9600)


if __name__ == "__main__":
    main()
