#!/usr/bin/python3
"""Independent implementation of the package and script cipher formats, for the tests.

  derive PASS SALT_HEX                      -> key hex
  ctr PASS SALT_HEX P0 IN OUT               XOR the counter keystream over IN (first byte at P0)
  keystream KEY_HEX N                       -> keystream block hex for block number N
  ecb-encrypt KEY IN OUT                    AES-256-ECB with PKCS#7, key = the UTF-8 bytes of KEY
"""
import hashlib
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def derive(password: bytes, salt: bytes) -> bytes:
    b = hashlib.sha1(password + salt).digest()
    for _ in range(98):
        b = hashlib.sha1(b).digest()
    return (hashlib.sha1(b).digest() + hashlib.sha1(b"1" + b).digest())[:32]


def counter_block(n: int) -> bytes:
    return n.to_bytes(8, "little", signed=True) + bytes(8)


def ctr(key: bytes, data: bytes, p0: int) -> bytes:
    if not data:
        return b""
    first, last = p0 // 16, (p0 + len(data) - 1) // 16
    enc = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    stream = enc.update(b"".join(counter_block(i + 1) for i in range(first, last + 1)))
    skip = p0 - first * 16
    return bytes(d ^ stream[skip + i] for i, d in enumerate(data))


def main(argv):
    cmd = argv[1]
    if cmd == "derive":
        print(derive(argv[2].encode(), bytes.fromhex(argv[3])).hex())
    elif cmd == "ctr":
        key = derive(argv[2].encode(), bytes.fromhex(argv[3]))
        with open(argv[5], "rb") as f:
            data = f.read()
        with open(argv[6], "wb") as f:
            f.write(ctr(key, data, int(argv[4])))
    elif cmd == "keystream":
        enc = Cipher(algorithms.AES(bytes.fromhex(argv[2])), modes.ECB()).encryptor()
        print(enc.update(counter_block(int(argv[3]))).hex())
    elif cmd == "ecb-encrypt":
        with open(argv[3], "rb") as f:
            data = f.read()
        padder = padding.PKCS7(128).padder()
        padded = padder.update(data) + padder.finalize()
        enc = Cipher(algorithms.AES(argv[2].encode()), modes.ECB()).encryptor()
        with open(argv[4], "wb") as f:
            f.write(enc.update(padded) + enc.finalize())
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
