"""Reference side of the pb conformance tests: python3-protobuf parses, serializes,
describes and generates messages from a descriptor set. One JSON request on stdin,
one JSON answer on stdout."""
import json
import random
import struct
import sys

from google.protobuf import descriptor_pb2, descriptor_pool, message_factory, json_format
from google.protobuf.descriptor import FieldDescriptor as FD


def load_pool(path):
    fds = descriptor_pb2.FileDescriptorSet.FromString(open(path, "rb").read())
    pool = descriptor_pool.DescriptorPool()
    for f in fds.file:
        pool.Add(f)
    return pool


def message_class(pool, name):
    return message_factory.MessageFactory(pool).GetPrototype(pool.FindMessageTypeByName(name))


def describe(pool, path):
    fds = descriptor_pb2.FileDescriptorSet.FromString(open(path, "rb").read())
    types = []

    def walk_msg(prefix, m, syntax):
        full = prefix + "." + m.name
        desc = pool.FindMessageTypeByName(full[1:])
        kind = "map" if m.options.map_entry else "message"
        fields = []
        for f in desc.fields:
            label = "repeated" if f.label == FD.LABEL_REPEATED else "optional"
            packable = f.type not in (FD.TYPE_STRING, FD.TYPE_BYTES, FD.TYPE_MESSAGE, FD.TYPE_GROUP)
            packed = f.GetOptions().packed if f.GetOptions().HasField("packed") else syntax == "proto3"
            if label == "repeated" and packable and packed:
                label = "packed"
            if f.message_type is not None and f.message_type.GetOptions().map_entry:
                label = "repeated"
            tname = "." + (f.message_type or f.enum_type).full_name if (f.message_type or f.enum_type) else None
            oneof = f.containing_oneof
            fields.append({"name": f.name, "number": f.number, "type_name": tname, "type": f.type,
                           "label": label, "oneof": oneof.name if oneof else None,
                           "oneof_index": oneof.index if oneof else None})
        types.append({"name": full, "basename": m.name, "kind": kind, "fields": fields})
        for e in m.enum_type:
            walk_enum(full, e)
        for n in m.nested_type:
            walk_msg(full, n, syntax)

    def walk_enum(prefix, e):
        types.append({"name": prefix + "." + e.name, "basename": e.name, "kind": "enum",
                      "values": [[v.name, v.number] for v in e.value]})

    for f in fds.file:
        prefix = "." + f.package if f.package else ""
        syntax = f.syntax or "proto2"
        for m in f.message_type:
            walk_msg(prefix, m, syntax)
        for e in f.enum_type:
            walk_enum(prefix, e)
    return types


def rand_value(rng, f, depth):
    t = f.type
    if t in (FD.TYPE_INT32, FD.TYPE_SINT32, FD.TYPE_SFIXED32):
        return rng.choice([0, 1, -1, 2**31 - 1, -2**31, rng.randint(-2**31, 2**31 - 1)])
    if t in (FD.TYPE_UINT32, FD.TYPE_FIXED32):
        return rng.choice([0, 1, 2**32 - 1, rng.randint(0, 2**32 - 1)])
    if t in (FD.TYPE_INT64, FD.TYPE_SINT64, FD.TYPE_SFIXED64):
        return rng.choice([0, -1, 2**63 - 1, -2**63, 2**53 + 1, rng.randint(-2**63, 2**63 - 1)])
    if t in (FD.TYPE_UINT64, FD.TYPE_FIXED64):
        return rng.choice([0, 2**64 - 1, 2**63, 2**32, rng.randint(0, 2**64 - 1)])
    if t == FD.TYPE_BOOL:
        return rng.random() < 0.5
    if t == FD.TYPE_FLOAT:
        return struct.unpack("<f", struct.pack("<f", rng.uniform(-1e6, 1e6)))[0]
    if t == FD.TYPE_DOUBLE:
        return rng.choice([0.0, -0.0, 1e300, float("inf"), -float("inf"), rng.uniform(-1e9, 1e9)])
    if t == FD.TYPE_STRING:
        return "".join(rng.choice("ab\u00e9\u4e2d\x00z") for _ in range(rng.randint(0, 6)))
    if t == FD.TYPE_BYTES:
        return bytes(rng.randint(0, 255) for _ in range(rng.randint(0, 6)))
    if t == FD.TYPE_ENUM:
        return rng.choice(f.enum_type.values).number
    raise ValueError(t)


def fill(rng, msg, depth):
    for f in msg.DESCRIPTOR.fields:
        if rng.random() < 0.4:
            continue
        if f.message_type is not None and f.message_type.GetOptions().map_entry:
            kf, vf = f.message_type.fields_by_name["key"], f.message_type.fields_by_name["value"]
            m = getattr(msg, f.name)
            for _ in range(rng.randint(0, 4)):
                k = rand_value(rng, kf, depth)
                if vf.message_type is not None:
                    if depth < 3:
                        fill(rng, m[k], depth + 1)
                else:
                    m[k] = rand_value(rng, vf, depth)
        elif f.label == FD.LABEL_REPEATED:
            lst = getattr(msg, f.name)
            for _ in range(rng.randint(0, 4)):
                if f.message_type is not None:
                    if depth < 3:
                        fill(rng, lst.add(), depth + 1)
                else:
                    lst.append(rand_value(rng, f, depth))
        elif f.message_type is not None:
            if depth < 3:
                getattr(msg, f.name).SetInParent()
                fill(rng, getattr(msg, f.name), depth + 1)
        else:
            setattr(msg, f.name, rand_value(rng, f, depth))


def main():
    req = json.load(sys.stdin)
    pool = load_pool(req["descset"])
    out = []
    for op in req["ops"]:
        kind = op["op"]
        if kind == "describe":
            out.append(describe(pool, req["descset"]))
        elif kind == "random":
            cls = message_class(pool, op["type"])
            rng = random.Random(op["seed"])
            msgs = []
            for _ in range(op["count"]):
                m = cls()
                fill(rng, m, 0)
                msgs.append(m.SerializeToString().hex())
            out.append(msgs)
        elif kind == "equal":
            cls = message_class(pool, op["type"])
            a, b = cls(), cls()
            a.ParseFromString(bytes.fromhex(op["a"]))
            try:
                b.ParseFromString(bytes.fromhex(op["b"]))
            except Exception as e:
                out.append("parse error: %s" % e)
                continue
            out.append("equal" if a == b else "differ:\n%s\n---\n%s" % (a, b))
        elif kind == "parse":
            cls = message_class(pool, op["type"])
            m = cls()
            try:
                m.ParseFromString(bytes.fromhex(op["hex"]))
                out.append({"ok": True, "json": json_format.MessageToDict(m, preserving_proto_field_name=True)})
            except Exception as e:
                out.append({"ok": False, "error": str(e)})
        elif kind == "defaults":
            desc = pool.FindMessageTypeByName(op["type"])
            out.append({f.name: (f.enum_type.values_by_number[f.default_value].name if f.enum_type else f.default_value)
                        for f in desc.fields if f.has_default_value})
        elif kind == "serialize":
            cls = message_class(pool, op["type"])
            m = json_format.ParseDict(op["json"], cls())
            out.append(m.SerializeToString().hex())
        else:
            raise ValueError(kind)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
