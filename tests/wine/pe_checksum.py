#!/usr/bin/env python3
"""Prints the checksum of a PE file as Windows computes it (the image's
16-bit words summed with carry, the checksum field taken as zero, plus the
file's length), in the eight hex digits objdump shows."""
import struct
import sys

data = bytearray(open(sys.argv[1], "rb").read())
field = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64  # the optional header's CheckSum
length = len(data)
data[field:field + 4] = b"\0\0\0\0"
if length % 2:
    data += b"\0"
total = 0
for (word,) in struct.iter_unpack("<H", data):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
total = (total & 0xFFFF) + (total >> 16)
print(f"{(total + length) & 0xFFFFFFFF:08x}")
