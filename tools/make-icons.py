#!/usr/bin/env python3
"""Renders the application's icons from one vector glyph.

    make-icons.py [OUTPUT_FOLDER]      (default: desktop-icons/ beside this tools/ folder)

Writes 32x32.png, 128x128.png, 128x128@2x.png (256 px), icon.png (512 px) and icon.ico
(16, 24, 32, 48, 64, 128 and 256 px; the 256 image as PNG, the others as 32-bit BMPs with
their AND mask). Only the standard library is used and nothing depends on the clock or the
machine, so every run writes the same bytes.
"""

import os
import struct
import sys
import zlib

# The glyph: a bold green "V" on transparency, in unit coordinates (y grows downwards).
GLYPH = [
    (0.08, 0.14), (0.36, 0.14), (0.50, 0.54), (0.64, 0.14),
    (0.92, 0.14), (0.61, 0.86), (0.39, 0.86),
]
GREEN = (31, 157, 85)

# Sub-rows per pixel row; along a row the covered length is measured exactly.
SUB_ROWS = 16

ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_IN_ICO = 256  # Windows wants the largest image compressed; the small ones stay BMPs


def coverage(size):
    """Fraction of each pixel the glyph covers, as rows of floats."""
    cover = [[0.0] * size for _ in range(size)]
    points = [(x * size, y * size) for x, y in GLYPH]
    edges = list(zip(points, points[1:] + points[:1]))
    for row in range(size):
        for sub in range(SUB_ROWS):
            y = row + (sub + 0.5) / SUB_ROWS
            crossings = sorted(
                x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                for (x0, y0), (x1, y1) in edges
                if min(y0, y1) <= y < max(y0, y1)
            )
            for left, right in zip(crossings[0::2], crossings[1::2]):
                first = max(int(left), 0)
                last = min(int(right), size - 1)
                for col in range(first, last + 1):
                    span = min(right, col + 1) - max(left, col)
                    if span > 0:
                        cover[row][col] += span / SUB_ROWS
    return cover


def render(size):
    """Straight-alpha RGBA bytes, rows top to bottom; fully clear pixels are all zero."""
    out = bytearray()
    for row in coverage(size):
        for c in row:
            alpha = min(255, int(c * 255 + 0.5))
            out += bytes((*GREEN, alpha)) if alpha else bytes(4)
    return bytes(out)


def png(size, rgba):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    stride = size * 4
    raw = b"".join(b"\x00" + rgba[r * stride:(r + 1) * stride] for r in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_dib(size, rgba):
    """A 32-bit icon DIB: header with doubled height, BGRA rows bottom-up, then the AND mask."""
    stride = size * 4
    pixels = bytearray()
    for r in reversed(range(size)):
        line = rgba[r * stride:(r + 1) * stride]
        for i in range(0, stride, 4):
            red, green, blue, alpha = line[i:i + 4]
            pixels += bytes((blue, green, red, alpha))
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for r in reversed(range(size)):
        bits = bytearray(mask_stride)
        for col in range(size):
            if rgba[(r * size + col) * 4 + 3] == 0:  # set bit: screen shows through
                bits[col // 8] |= 0x80 >> (col % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    """images: (size, bytes) pairs in order."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        side = 0 if size >= 256 else size  # 0 means 256 in an icon directory
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return directory + entries + blobs


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: make-icons.py [OUTPUT_FOLDER]\n")
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) == 2 else os.path.join(here, "..", "desktop-icons")
    os.makedirs(out_dir, exist_ok=True)

    rendered = {}

    def image(size):
        if size not in rendered:
            rendered[size] = render(size)
        return rendered[size]

    files = {
        "32x32.png": png(32, image(32)),
        "128x128.png": png(128, image(128)),
        "128x128@2x.png": png(256, image(256)),
        "icon.png": png(512, image(512)),
        "icon.ico": ico([
            (s, png(s, image(s)) if s == PNG_IN_ICO else bmp_dib(s, image(s)))
            for s in ICO_SIZES
        ]),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
