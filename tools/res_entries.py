"""Reads the entries of a compiled resource file (.res): the 32-bit
header of each, its type and name (a number or a string), its language
and its bytes. The file opens with an empty entry, which is left out."""
import struct


def _name_or_id(data, at):
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def entries(data):
    """Yields (type, name, language, body) for each resource in order."""
    at = 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        typ, field = _name_or_id(data, at + 8)
        name, field = _name_or_id(data, field)
        field = (field + 3) & ~3
        language = struct.unpack_from("<H", data, field + 6)[0]
        body = data[at + header:at + header + size]
        if not (typ == 0 and size == 0):
            yield typ, name, language, body
        at = (at + header + size + 3) & ~3
