#!/usr/bin/python3
"""Writes a few frame streams as fuzzing seeds into the given folder: the first byte of each is
the read size the fuzz target cuts the rest into."""
import os
import sys
import zlib

def deflate(data):
    z = zlib.compressobj(6, zlib.DEFLATED, -15)
    return z.compress(data) + z.flush()

def frame(rpc, payload, compressed=True):
    body = deflate(payload) if compressed else payload
    return (len(body) + 3).to_bytes(2, "big") + bytes([1 if compressed else 0]) + rpc.to_bytes(2, "big") + body

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
seeds = {
    "one": bytes([63]) + frame(1002, b"\x08\x01\x10\x07"),
    "two_in_a_read": bytes([63]) + frame(1, b"a" * 40) + frame(2, b"", False),
    "split": bytes([0]) + frame(1004, b"hello hello hello"),
    "short_length": bytes([7]) + frame(5, b"x") + b"\x00\x02\x01\x00",
    "corrupt": bytes([9]) + b"\x00\x09\x01\x00\x01\xff\xff\xff\xff\x00\x13",
    "big_ratio": bytes([31]) + frame(9, b"\x00" * 200000),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
