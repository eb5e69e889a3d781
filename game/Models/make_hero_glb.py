#!/usr/bin/env python3
"""Writes the sample's hero model, a blocky figure with coloured faces, as glTF 2.0 binary.

    game/Models/make_hero_glb.py [OUT]   (OUT: game/ResourcesDynamic/Character/Models/Hero.glb)

The figure stands on y = 0, about 2.1 units tall, facing +z. It is drawn unlit with its vertex
colours, so each face of a block gets its own shade: a turn of the model shows in the picture.
"""
import json
import os
import struct
import sys

# (centre x, y, z), (size x, y, z), colour: the blocks of the figure.
BLOCKS = [
    ((-0.22, 0.40, 0.0), (0.30, 0.80, 0.34), (0.25, 0.30, 0.55)),   # legs
    ((0.22, 0.40, 0.0), (0.30, 0.80, 0.34), (0.25, 0.30, 0.55)),
    ((0.0, 1.20, 0.0), (0.90, 0.80, 0.46), (0.85, 0.25, 0.20)),     # body
    ((0.0, 1.25, 0.25), (0.36, 0.30, 0.06), (1.00, 0.85, 0.20)),    # the badge on its chest
    ((-0.60, 1.20, 0.0), (0.26, 0.74, 0.30), (0.95, 0.75, 0.60)),   # arms
    ((0.60, 1.20, 0.0), (0.26, 0.74, 0.30), (0.95, 0.75, 0.60)),
    ((0.0, 1.85, 0.0), (0.50, 0.46, 0.46), (0.95, 0.78, 0.62)),     # head
    ((-0.11, 1.90, 0.235), (0.08, 0.08, 0.02), (0.10, 0.10, 0.15)), # eyes
    ((0.11, 1.90, 0.235), (0.08, 0.08, 0.02), (0.10, 0.10, 0.15)),
    ((0.0, 2.10, -0.02), (0.54, 0.10, 0.52), (0.35, 0.20, 0.10)),   # hair
    ((0.80, 1.25, 0.30), (0.08, 0.08, 1.10), (0.80, 0.85, 0.95)),   # a sword held forward
]

# A shade per face direction, so that the sides differ from the front without lighting.
FACES = [  # normal, the four corners (as signs of the half size), shade
    ((0, 0, 1), [(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)], 1.00),
    ((0, 0, -1), [(1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1)], 0.55),
    ((1, 0, 0), [(1, -1, 1), (1, -1, -1), (1, 1, -1), (1, 1, 1)], 0.80),
    ((-1, 0, 0), [(-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (-1, 1, -1)], 0.70),
    ((0, 1, 0), [(-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)], 1.10),
    ((0, -1, 0), [(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)], 0.45),
]


def build():
    positions, normals, colours, indices = [], [], [], []
    for (cx, cy, cz), (sx, sy, sz), colour in BLOCKS:
        for normal, corners, shade in FACES:
            base = len(positions)
            for ux, uy, uz in corners:
                positions.append((cx + ux * sx / 2, cy + uy * sy / 2, cz + uz * sz / 2))
                normals.append(normal)
                colours.append(tuple(min(1.0, c * shade) for c in colour))
            indices += [base, base + 1, base + 2, base + 2, base + 3, base]
    return positions, normals, colours, indices


def glb(positions, normals, colours, indices):
    def pack(fmt, rows):
        return b"".join(struct.pack(fmt, *r) for r in rows)
    chunks = [pack("<3f", positions), pack("<3f", normals), pack("<3f", colours), struct.pack(f"<{len(indices)}H", *indices)]
    views, offset, blob = [], 0, b""
    for i, c in enumerate(chunks):
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(c),
                      "target": 34963 if i == 3 else 34962})
        blob += c
        offset += len(c)
        while offset % 4:
            blob += b"\0"
            offset += 1
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    n = len(positions)
    doc = {
        "asset": {"version": "2.0", "generator": "make_hero_glb.py"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "Hero", "mesh": 0}],
        "meshes": [{"name": "Hero", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2},
                                                     "indices": 3}]}],
        "buffers": [{"byteLength": len(blob)}],
        "bufferViews": views,
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": n, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": n, "type": "VEC3"},
            {"bufferView": 3, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(blob), 0x004E4942) + blob
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "ResourcesDynamic", "Character", "Models", "Hero.glb")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(glb(*build()))
    print(out)


if __name__ == "__main__":
    main()
