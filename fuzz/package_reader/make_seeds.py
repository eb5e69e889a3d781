#!/usr/bin/python3
"""Writes a few small valid packages (format version 1) as fuzzing seeds into the given folder."""
import os
import struct
import sys
import zlib

def package(entries):
    body, toc = b"", b""
    off = 32
    for name, typ, data in entries:
        toc += struct.pack("<H", len(name)) + name + struct.pack("<H", len(typ)) + typ
        toc += struct.pack("<QQQBI", off + len(body), len(data), len(data), 0, zlib.crc32(data))
        body += data
    header = b"BVPK" + struct.pack("<HHIIQQ", 1, 0, len(entries), zlib.crc32(toc), 32 + len(body), len(toc))
    return header + body + toc

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
seeds = {
    "empty": [],
    "one": [(b"a.txt", b"TextAsset", b"hello")],
    "three": [(b"a", b"TextAsset", b"1"), (b"b.mat", b"Material", b'{"shader":"x"}'), (b"c", b"T", b"")],
}
for name, entries in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(package(entries))
