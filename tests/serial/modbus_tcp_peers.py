# SPDX-License-Identifier: GPL-3.0-or-later
"""Modbus TCP servers for the tests, on 127.0.0.1:PORT.

  modbus_tcp_peers.py pymodbus PORT   pymodbus's own server: holding register
                                      i holds i, input register i 0x8000 + i
                                      (0-99), any unit id answered
  modbus_tcp_peers.py pymodbus-units PORT
                                      pymodbus's server with units 1, 5 and
                                      200 only (others get its gateway
                                      exception 0B); vendor "qelmor tests",
                                      product "PMU", revision "3.0"
  modbus_tcp_peers.py MODE PORT       a server of ours that misbehaves; its
                                      good replies to a read of holding
                                      registers carry the request's
                                      transaction id in every register:
    late       answers each request only when the next one comes, the
               earlier reply first
    stale      answers each request twice: first under the transaction id
               before its own, then under its own
    wrong-tid  answers every request under another transaction id
    flood      after the first request sends stale frames without end
    drop-once  closes the first connection at its first request, serves
               every later one
    half       sends half of each reply, then closes the connection
"""

import socket
import struct
import sys


def serve_pymodbus(port):
    from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                    ModbusSlaveContext)
    from pymodbus.server import StartTcpServer

    slave = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [False] * 100),
        di=ModbusSequentialDataBlock(0, [True] * 100),
        hr=ModbusSequentialDataBlock(0, list(range(100))),
        ir=ModbusSequentialDataBlock(0, [0x8000 + i for i in range(100)]),
        zero_mode=True)
    StartTcpServer(context=ModbusServerContext(slaves=slave, single=True),
                   address=("127.0.0.1", port))


def serve_pymodbus_units(port):
    from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                    ModbusSlaveContext)
    from pymodbus.device import ModbusDeviceIdentification
    from pymodbus.server import StartTcpServer

    def unit(first):
        return ModbusSlaveContext(
            co=ModbusSequentialDataBlock(0, [False] * 10),
            di=ModbusSequentialDataBlock(0, [False] * 10),
            hr=ModbusSequentialDataBlock(0, [first] * 10),
            ir=ModbusSequentialDataBlock(0, [first] * 10),
            zero_mode=True)

    identity = ModbusDeviceIdentification()
    identity.VendorName = "qelmor tests"
    identity.ProductCode = "PMU"
    identity.MajorMinorRevision = "3.0"
    units = {1: unit(1), 5: unit(5), 200: unit(200)}
    StartTcpServer(context=ModbusServerContext(slaves=units, single=False), identity=identity,
                   address=("127.0.0.1", port))


def reply_to(frame, tid=None):
    """The reply to one request frame (MBAP and all)."""
    request_tid, _, _, unit, function = struct.unpack(">HHHBB", frame[:8])
    tid = request_tid if tid is None else tid
    if function in (3, 4):
        count = struct.unpack(">H", frame[10:12])[0]
        pdu = bytes([function, 2 * count]) + struct.pack(">H", request_tid) * count
    else:
        pdu = bytes([function | 0x80, 1])
    return struct.pack(">HHHB", tid, 0, len(pdu) + 1, unit) + pdu


def frames(conn):
    """The request frames a client sends, one at a time."""
    data = b""
    while True:
        while len(data) < 6 or len(data) < 6 + struct.unpack(">H", data[4:6])[0]:
            more = conn.recv(4096)
            if not more:
                return
            data += more
        size = 6 + struct.unpack(">H", data[4:6])[0]
        yield data[:size]
        data = data[size:]


def serve_liar(mode, port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    connections = 0
    while True:
        conn, _ = listener.accept()
        connections += 1
        held = None
        try:
            for frame in frames(conn):
                if mode == "late":
                    if held is not None:
                        conn.sendall(reply_to(held))
                    held = frame
                elif mode == "stale":
                    tid = struct.unpack(">H", frame[:2])[0]
                    stale = bytearray(frame)
                    stale[0:2] = struct.pack(">H", (tid - 1) & 0xFFFF)
                    conn.sendall(reply_to(bytes(stale)) + reply_to(frame))
                elif mode == "wrong-tid":
                    tid = struct.unpack(">H", frame[:2])[0]
                    conn.sendall(reply_to(frame, (tid + 1000) & 0xFFFF))
                elif mode == "flood":
                    tid = struct.unpack(">H", frame[:2])[0]
                    stale = reply_to(frame, (tid + 1) & 0xFFFF)
                    while True:
                        conn.sendall(stale * 64)
                elif mode == "drop-once" and connections == 1:
                    break
                elif mode == "half":
                    whole = reply_to(frame)
                    conn.sendall(whole[:len(whole) // 2])
                    break
                else:
                    conn.sendall(reply_to(frame))
        except OSError:
            pass
        conn.close()


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "pymodbus":
        serve_pymodbus(port)
    elif mode == "pymodbus-units":
        serve_pymodbus_units(port)
    else:
        serve_liar(mode, port)


main()
