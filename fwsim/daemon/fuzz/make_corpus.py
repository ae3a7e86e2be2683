#!/usr/bin/env python3
# Writes the seed corpus of sim_wire_fuzz: the first byte of each seed is the feeding chunk size minus one.
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def frame(kind, payload, version=1, ident=7, magic=b"TSIM", length=None):
    size = len(payload) if length is None else length
    return magic + struct.pack("<HHII", version, kind, ident, size) + payload


def u32(v): return struct.pack("<I", v)
def u64(v): return struct.pack("<Q", v)
def blob(b): return u32(len(b)) + b
def words(ws): return u32(len(ws)) + b"".join(u32(w) for w in ws)


transaction = u32(0) + b"\x04" + struct.pack("<H", 0xFFC2) + u64(0xFFFFF0000224) + u32(1) + b"\x01" + u32(0) \
    + blob(b"") + u32(0) + u64(0xFFFFFFFF) + u64(0xFBFFFFFF)
block_write = u32(0) + b"\x03" + struct.pack("<H", 0xFFC1) + u64(0xFFFFE0000000) + u32(0) + b"\x00" + u32(0) \
    + blob(bytes(range(16))) + u32(0) + u64(0) + u64(0)
seeds = {
    "hello": frame(1, blob(b"patchbay")),
    "welcome": frame(2, u32(1) + b"\x01" + u32(3)),
    "error": frame(3, u32(0xE00002C2) + blob(b"refused")),
    "transaction-lock": frame(4, transaction),
    "transaction-write-block": frame(4, block_write),
    "transaction-answer": frame(5, u32(0) + u32(0) + blob(b"\x01\x02\x03\x04") + u32(4) + u64(0xFFFFFFFF)),
    "bus-reset": frame(6, u32(0)),
    "bus-info": frame(7, u32(0)),
    "bus-info-answer": frame(8, u32(3) + struct.pack("<HH", 0xFFC0, 0xFFC2) + words([0x807F8C56, 0x817F8C56])),
    "subscribe": frame(9, b""),
    "reset-event": frame(10, u32(0) + u32(4)),
    "service-open": frame(11, u32(0) + b"\x00" + u32(0) + u64(0)),
    "service-opened": frame(12, u32(0) + u32(1)),
    "service-call": frame(13, u32(1) + u32(0) + b"\x00" + words([]) + blob(b"") + u32(0) + u32(0) + u32(0)),
    "service-call-memory": frame(13, u32(1) + u32(7) + b"\x00" + words([0, 16, 0x1000]) + blob(b"") + u32(1)
                                 + u32(0) + u32(2) + u32(0x1000) + blob(bytes(16)) + u32(0x2000) + blob(b"Studio\x00")),
    "service-call-overlap": frame(13, u32(1) + u32(7) + b"\x00" + words([]) + blob(b"") + u32(0) + u32(0)
                                  + u32(2) + u32(0x1000) + blob(bytes(16)) + u32(0x1008) + blob(bytes(4))),
    "service-answer": frame(14, u32(0) + words([5]) + blob(b"abcd") + u32(1) + u32(0x1000) + blob(b"Studio\x00")),
    "service-close": frame(15, u32(1)),
    "advance-time": frame(16, u32(1000)),
    "done": frame(17, u32(0)),
    "service-port": frame(18, u32(1) + u32(0) + u32(0)),
    "async-report": frame(19, u32(1) + u32(5) + u32(6) + u32(0) + words([3]) + u32(0) + u32(0)),
    "async-report-memory": frame(19, u32(1) + u32(5) + u32(6) + u32(0) + words([3, 0, 0, 0]) + u32(0) + u32(1)
                                 + u32(0x1000) + blob(b"\x90\x3c\x40")),
    "registry-matching": frame(20, blob(b"IOFireWireDevice")),
    "registry-entries": frame(21, u32(2) + u64(5) + u64(9)),
    "registry-class-chain": frame(22, u64(5) + blob(b"")),
    "registry-texts": frame(23, u32(2) + blob(b"IOFireWireDevice") + blob(b"IOService")),
    "registry-children": frame(25, u64(5) + blob(b"IOService")),
    "registry-property": frame(26, u64(5) + blob(b"GUID")),
    "registry-property-answer": frame(27, b"\x01\x00" + u64(0x4C7E150000000001) + u32(64) + blob(b"") + blob(b"")),
    "registry-interest": frame(28, u64(5) + blob(b"")),
    "interest-event": frame(29, u64(5) + u32(0xE00087D2)),
    "pseudo-space-map": frame(30, u32(0) + u32(8)),
    "pseudo-space-mapped": frame(31, u32(0) + u32(1) + struct.pack("<H", 0xFFC0) + u64(0x000100000000)),
    "pseudo-space-unmap": frame(32, u32(1)),
    "pseudo-space-write": frame(33, u32(1) + struct.pack("<H", 0xFFC1) + u32(4) + blob(b"\x00\x00\x00\x01")),
    "firewire-target": frame(34, u64(5)),
    "firewire-target-answer": frame(35, b"\x01" + u32(0) + b"\x01" + u64(0x4C7E1500000000B1) + b"\x00"),
    "node-state": frame(36, u32(0) + u64(0x4C7E1500000000B1)),
    "node-state-answer": frame(37, u32(3) + struct.pack("<HHH", 0xFFC0, 0xFFC2, 0xFFC1) + b"\x02\x00"
                               + u64(1000) + u32(0xE0008014)),
    "stream": frame(1, blob(b"menu")) + frame(9, b"") + frame(6, u32(0)) + frame(7, u32(0)),
    "bad-magic": frame(1, b"", magic=b"XSIM"),
    "bad-version": frame(1, blob(b"x"), version=2),
    "unknown-type": frame(99, b""),
    "oversized": frame(4, b"", length=0x7FFFFFFF),
    "short-field": frame(4, u32(0) + b"\x04"),
    "leftover": frame(6, u32(0) + b"\x00"),
    "bad-flag": frame(2, u32(1) + b"\x02" + u32(3)),
    "count-beyond": frame(14, u32(0) + u32(1000)),
}
os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    for chunk in (0, 255):
        with open(os.path.join(HERE, "%s-%d" % (name, chunk + 1)), "wb") as out:
            out.write(bytes([chunk]) + data)
