#!/usr/bin/env python3
"""Writes the 16 x 16 image of an .ico file as the C++ source of the default window icon.

    ico-to-rgba.py ICON.ico OUTPUT.cpp

The image must be a 32-bit BMP entry. Its rows are turned top to bottom and its BGRA pixels
into straight RGBA; pixels the AND mask marks transparent come out as all zero.
"""

import struct
import sys

SIDE = 16


class IconError(Exception):
    pass


def find_entry(ico, side):
    if len(ico) < 6:
        raise IconError("too short for an icon directory")
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1:
        raise IconError("not an icon file")
    for i in range(count):
        at = 6 + 16 * i
        if at + 16 > len(ico):
            raise IconError("icon directory runs past the end of the file")
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, at)
        if (width or 256) == side and (height or 256) == side:
            if offset + size > len(ico):
                raise IconError(f"the {side} x {side} image runs past the end of the file")
            return ico[offset:offset + size]
    raise IconError(f"no {side} x {side} image")


def dib_to_rgba(dib, side):
    if dib[:8] == b"\x89PNG\r\n\x1a\n":
        raise IconError(f"the {side} x {side} image is PNG; a BMP is expected")
    if len(dib) < 40:
        raise IconError("bitmap header is cut short")
    (header_size, width, height, _, bits, compression) = struct.unpack_from("<IiiHHI", dib, 0)
    # Icon bitmaps are bottom-up with the height doubled to cover the AND mask.
    if header_size < 40 or width != side or height != 2 * side:
        raise IconError("bitmap header does not describe a square icon image")
    if bits != 32 or compression != 0:
        raise IconError(f"only 32-bit uncompressed bitmaps are handled (got {bits} bits)")
    stride = side * 4
    mask_stride = (side + 31) // 32 * 4
    pixels_at = header_size
    mask_at = pixels_at + stride * side
    if mask_at + mask_stride * side > len(dib):
        raise IconError("bitmap data is cut short")

    out = bytearray()
    for row in range(side):
        stored = side - 1 - row
        line = dib[pixels_at + stored * stride:pixels_at + (stored + 1) * stride]
        mask = dib[mask_at + stored * mask_stride:mask_at + (stored + 1) * mask_stride]
        for col in range(side):
            blue, green, red, alpha = line[col * 4:col * 4 + 4]
            if mask[col // 8] & (0x80 >> (col % 8)):
                out += bytes(4)
            else:
                out += bytes((red, green, blue, alpha))
    return bytes(out)


def cpp_source(rgba, source_name):
    per_line = 16  # four pixels
    body = "\n".join("    " + ", ".join(f"0x{b:02x}" for b in rgba[i:i + per_line]) + ","
                     for i in range(0, len(rgba), per_line))
    return f"""// Generated from {source_name} by tools/ico-to-rgba.py; do not edit.
#include "desktop-icons/default_window_icon.h"

namespace vemra::icons {{
namespace {{

constexpr unsigned char kRgba[{len(rgba)}] = {{
{body}
}};

}}  // namespace

Rgba16 default_window_icon() {{
  return Rgba16{{.width = {SIDE}, .height = {SIDE}, .rgba = kRgba, .size = sizeof kRgba}};
}}

}}  // namespace vemra::icons
"""


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: ico-to-rgba.py ICON.ico OUTPUT.cpp\n")
        return 2
    with open(argv[1], "rb") as f:
        ico = f.read()
    try:
        rgba = dib_to_rgba(find_entry(ico, SIDE), SIDE)
    except IconError as e:
        sys.stderr.write(f"ico-to-rgba: {argv[1]}: {e}\n")
        return 1
    with open(argv[2], "w", encoding="ascii", newline="\n") as f:
        f.write(cpp_source(rgba, argv[1].replace("\\", "/").split("/")[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
