#!/usr/bin/python3
"""Writes a few small packages (format version 1) as fuzzing seeds into the given folder.

Checksums are left 0: the fuzz build does not check them."""
import os
import struct
import sys

def package(entries):
    body, toc = b"", b""
    off = 40
    for name, typ, data in entries:
        toc += struct.pack("<H", len(name)) + name + struct.pack("<H", len(typ)) + typ
        toc += struct.pack("<QQQBQ", off + len(body), len(data), len(data), 0, 0)
        body += data
    header = b"BVPK" + struct.pack("<HHIIQQQ", 1, 0, len(entries), 0, 0, 40 + len(body), len(toc))
    return header + body + toc

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
seeds = {
    "empty": [],
    "one": [(b"a.txt", b"TextAsset", b"hello")],
    "three": [(b"a", b"TextAsset", b"1"), (b"b.mat", b"Material", b'{"shader":"x"}'), (b"c", b"T", b"")],
    # A 45-byte WAV whose odd last chunk lacks its pad byte.
    "sound": [(b"odd.wav", b"AudioClip", b"RIFF\x25\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0LIST\x01\0\0\0x")],
}
for name, entries in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(package(entries))
