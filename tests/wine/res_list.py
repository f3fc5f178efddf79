#!/usr/bin/env python3
"""Lists the resources of a compiled resource file (.res) as the Wine
driver's resource-list command lists an exe's: TYPE/NAME/LANGUAGE, the
size and the FNV-1a hash of the bytes, one a line."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from res_entries import entries  # noqa: E402


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def shown(name):
    # The driver names string resources in capitals, as the loader finds them.
    return str(name) if isinstance(name, int) else name.upper()


with open(sys.argv[1], "rb") as f:
    data = f.read()
for typ, name, language, body in entries(data):
    print(f"{shown(typ)}/{shown(name)}/{language:04x} {len(body)} {fnv1a(body):08x}")
