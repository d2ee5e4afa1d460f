#!/usr/bin/env python3
"""Makes the seed messages of the logic message harness (run from anywhere).

game/logic/services/fuzz/corpus/: one logic message of each type of the catalogue at its shortest
valid length (the envelope: byte 0 = 0, the u32 type; then the payload), a few with realistic
fields (world time, a text, a transform, a tornado's records), and some that must be refused
(short, unknown type, a GUI message). The broker sees the whole seed as one message.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "game", "logic", "services", "fuzz", "corpus")

# The shortest message of each type, envelope included (35 is never dispatched).
MINIMUM = [53, 53, 13, 53, 53, 13, 9, 9, 40, 40, 40, 41, 40, 21, 9, 11, 7, 9, 17, 26, 21, 10, 53, 53,
           11, 15, 11, 7, 9, 7, 39, 23, 13, 9, 9, 0, 71, 17, 21, 13, 17, 21, 15, 12, 9, 9, 11, 41, 17,
           9, 15, 17, 22, 19, 9, 7, 11, 11, 11, 121, 7, 11, 9]


def envelope(kind):
    return struct.pack("<BI", 0, kind)


def point(x, y, z):
    return struct.pack("<HHH", int(x * 100), int(y * 100), int(z * 100) + 32768)


def transform(x, y, z):
    return point(x, y, z) + b"\0\0" + struct.pack("<6f", 1, 0, 0, 0, 1, 0)


SEEDS = {}
for kind, length in enumerate(MINIMUM):
    if length:
        SEEDS["type-%02d" % kind] = envelope(kind) + bytes(length - 5)
SEEDS.update({
    "world-time": envelope(32) + struct.pack("<d", 123.25),
    "world-time-nan": envelope(32) + struct.pack("<Q", 0x7FF8000000000000),
    "create-food": envelope(8) + transform(12.5, 40.0, 2.0) + struct.pack("<H", 3001) + b"apple\0",
    "create-ingredient-toadstool": envelope(12) + transform(17.0, 7.0, 0.0) + struct.pack("<H", 3002) + b"toadstool\0",
    "create-mobile": envelope(3) + struct.pack("<HHI", 301, 2, 1) + transform(30, 30, 0)
    + struct.pack("<HHI", 40, 40, 0),
    "tornado": envelope(51) + point(50, 50, 0) + struct.pack("<IH", 2, 2)
    + struct.pack("<HI", 301, 1) + point(51, 52, 0) + struct.pack("<HI", 302, 0),
    "order-ended-long": envelope(21) + struct.pack("<HHB", 301, 7, 1) + point(10, 10, 0),
    "burn": envelope(52) + struct.pack("<HHbB", 301, 512, -1, 3) + point(1, 2, 3) + struct.pack("<I", 4)
    + b"fire\0",
    "short-envelope": bytes([0, 32, 0, 0]),
    "unknown-type": envelope(63) + bytes(8),
    "unused-type": envelope(35) + bytes(8),
    "gui-message": bytes([1, 4, 0, 0, 0, 9]),
})

os.makedirs(OUT, exist_ok=True)
for name, body in sorted(SEEDS.items()):
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(body)
print("%d seeds in %s" % (len(SEEDS), os.path.normpath(OUT)))
