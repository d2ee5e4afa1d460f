#!/usr/bin/env python3
"""Makes the seed packets of the navigation-space packet harness (run from anywhere).

libdev/navigation/fuzz/corpus/syncpacket/: bodies of logic message 31 as a peer sends them: the
world time and the lead (little-endian doubles), a 16-bit record count and 12-byte records
(x, y, z + 32768 in hundredths, the world id, then the heading in thousandths of a radian in
13-bit two's complement with bit 13 set for an actor without a destination).
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "libdev", "navigation", "fuzz", "corpus", "syncpacket")


def record(x, y, z, world_id, heading, still):
    angle = int(heading * 1000) & 0x1FFF
    word = angle | (0x2000 if still else 0)
    return struct.pack("<HHHHI", int(x * 100), int(y * 100), int(z * 100) + 32768, world_id, word)


def packet(time, lead, records):
    return struct.pack("<ddH", time, lead, len(records)) + b"".join(records)


SEEDS = {
    "copies-moving": packet(1.0, 0.3, [record(35.0, 300.0, 0.0, 1, 0.0, False),
                                       record(60.0, 305.5, 0.0, 2, math.pi / 2, False),
                                       record(95.0, 290.0, 0.0, 3, -math.pi, True)]),
    "copies-standing-old": packet(0.2, 0.25, [record(120.0, 300.0, 0.0, 4, -math.pi / 2, True),
                                              record(150.0, 300.0, 1.5, 5, 1.0, True)]),
    "local-and-unknown": packet(2.0, 0.5, [record(270.0, 300.0, 0.0, 9, 0.5, False),
                                           record(10.0, 10.0, 0.0, 4000, 0.0, False)]),
    "empty": packet(1.0, 0.3, []),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
