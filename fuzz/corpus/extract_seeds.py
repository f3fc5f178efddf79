#!/usr/bin/env python3
"""Writes the fuzz targets' seed files from the compiled resource file.

usage: extract_seeds.py build/host/res/quorvane.res [fuzz/corpus]

Each target gets the real inputs the program parses: the whole .res file,
the bitmap and icon images as DIBs, the menu and dialog templates, and the
icon group directory. Rerun it when res/quorvane.rc or a picture changes.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from res_entries import entries  # noqa: E402

RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_GROUP_ICON = 2, 3, 4, 5, 14


def main():
    res = open(sys.argv[1], 'rb').read()
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
    seeds = {('res_file', 'quorvane.res'): res}
    folders = {RT_BITMAP: ('dib', 'bitmap'), RT_ICON: ('icon', 'image'), RT_MENU: ('menu_template', 'menu'),
               RT_DIALOG: ('dialog_template', 'dialog'), RT_GROUP_ICON: ('icon', 'group')}
    for typ, name, language, body in entries(res):
        if typ not in folders:
            continue
        folder, stem = folders[typ]
        seeds[(folder, f'{stem}{name}.bin')] = body
        if typ == RT_ICON:  # an icon's image is a DIB too
            seeds[('dib', f'icon{name}.bin')] = body
    for (folder, file), body in sorted(seeds.items()):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        with open(os.path.join(out, folder, file), 'wb') as f:
            f.write(body)
        print(f'{folder}/{file}: {len(body)} bytes')


if __name__ == '__main__':
    main()
