#!/usr/bin/env python3
"""Lists the resources of a compiled resource file (.res) as the Wine
driver's resource-list command lists an exe's: TYPE/NAME/LANGUAGE, the
size and the FNV-1a hash of the bytes, one a line."""
import struct
import sys


def name_at(data, pos):
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return str(struct.unpack_from("<H", data, pos + 2)[0]), pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le").upper(), end + 2


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


data = open(sys.argv[1], "rb").read()
pos = 0
while pos + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, pos)
    rtype, at = name_at(data, pos + 8)
    rname, at = name_at(data, at)
    at = (at + 3) & ~3
    language = struct.unpack_from("<H", data, at + 6)[0]
    body = data[pos + header:pos + header + size]
    if size:  # the file opens with an empty entry
        print(f"{rtype}/{rname}/{language:04x} {size} {fnv1a(body):08x}")
    pos = (pos + header + size + 3) & ~3
