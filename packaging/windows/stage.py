#!/usr/bin/env python3
"""Lays out the files that Quorvane's Windows packages carry, the same bytes
from the same sources: each file copied into one folder with a fixed time
and mode, for the installer to take, and the zip made from that folder.

    stage.py EPOCH FOLDER ZIP NAME=SOURCE...

The zip holds FOLDER's base name as its one top-level folder, its members in
sorted order, each stamped with EPOCH (seconds, in UTC) and a plain mode, and
no owner or extra time fields: nothing of the machine that made it.
"""
import os
import shutil
import sys
import time
import zipfile


def main(argv):
    epoch, folder, zip_path = int(argv[1]), argv[2], argv[3]
    files = sorted(arg.split("=", 1) for arg in argv[4:])
    top = os.path.basename(os.path.normpath(folder))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # DOS times have two-second steps and no zone: UTC, rounded down.
    stamp = time.gmtime(epoch - epoch % 2)[:6]
    tmp = zip_path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        folder_entry = zipfile.ZipInfo(f"{top}/", date_time=stamp)
        folder_entry.create_system = 3
        folder_entry.external_attr = (0o040755 << 16) | 0x10  # and MS-DOS's directory bit
        archive.writestr(folder_entry, b"")
        for name, source in files:
            target = os.path.join(folder, name)
            shutil.copyfile(source, target)
            mode = 0o755 if name.lower().endswith(".exe") else 0o644
            os.chmod(target, mode)
            os.utime(target, (epoch, epoch))
            info = zipfile.ZipInfo(f"{top}/{name}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = (0o100000 | mode) << 16
            with open(source, "rb") as data:
                archive.writestr(info, data.read(), compresslevel=9)
    os.replace(tmp, zip_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
