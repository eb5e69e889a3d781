#!/usr/bin/python3
"""Writes fuzzing seeds for fuzz_content_limits into the given folder. The first byte of each seed
chooses the reader: 0 template, 1 scene, 2 PNG, 3 sprite atlas entry."""
import json
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, claim=None):
    """An RGBA PNG of width x height; with claim=(w, h) the header says w x h instead."""
    rows = b"".join(b"\x00" + bytes((x * 40) % 256 for x in range(width * 4)) for _ in range(height))
    w, h = claim or (width, height)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def chain(levels):
    return '{"name": "n", "children": [' * (levels - 1) + '{"name": "leaf"}' + "]}" * (levels - 1)


def atlas(pages, sprites):
    header = {"pages": [len(p) for p in pages], "sprites": sprites}
    return json.dumps(header).encode() + b"\x00" + b"".join(pages)


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
sprite = {"name": "a.png", "page": 0, "rect": [0, 0, 2, 2], "pivot": [0.5, 0.5]}
seeds = {
    "template": b"\x00" + json.dumps({"root": {"name": "a", "rect": {"pivot": [0, 1]}, "children": [{"name": "b"}]}}).encode(),
    "template_deepest": b"\x00" + ('{"root": ' + chain(1000) + "}").encode(),
    "template_too_deep": b"\x00" + ('{"root": ' + chain(1001) + "}").encode(),
    "scene": b"\x01" + json.dumps({"type": "Scene", "roots": [{"name": "x"}, {"name": "y", "active": False}]}).encode(),
    "scene_json_too_deep": b"\x01" + b'{"type": "Scene", "roots": [' + b"[" * 3000 + b"]" * 3000 + b"]}",
    "png": b"\x02" + png(4, 3),
    "png_claims_huge": b"\x02" + png(4, 4, claim=(20000, 20000)),
    "png_at_pixel_limit": b"\x02" + png(4, 4, claim=(8192, 2048)),
    "atlas": b"\x03" + atlas([png(4, 4)], [sprite]),
    "atlas_wide_page": b"\x03" + atlas([png(4, 4, claim=(4097, 16))], [sprite]),
    "atlas_five_full_pages": b"\x03" + atlas([png(4, 4, claim=(4096, 4096))] * 5, [sprite]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
