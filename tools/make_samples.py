#!/usr/bin/env python3
"""Writes the sample case: samples/T2.bmp, samples/DWI.bmp and samples/ADC.bmp.

One synthetic region in three 256 x 256 grey images: an elliptic organ with an
inner core on a black background, mirror-symmetric about the vertical centre
line (between columns 127 and 128) and about the horizontal one, except for a
lesion on the right: a disc of radius 10 around pixel (175, 110), bright in
DWI and dark in ADC; T2 does not show it. Standard library only.

    python3 tools/make_samples.py [output directory, default samples/]
"""

import os
import struct
import sys

SIZE = 256
# Pixel centres sit at whole coordinates; the mirror axes lie half-way between
# the two middle pixels, so x and 255 - x are each other's mirror.
CENTRE = (SIZE - 1) / 2.0
ORGAN = (90.0, 70.0)  # semi-axes along x and y
CORE = (40.0, 30.0)
LESION_CENTRE = (175, 110)
LESION_RADIUS = 10

# Grey values: (background, organ, core, lesion or None).
IMAGES = {
    "T2": (0, 150, 200, None),
    "DWI": (0, 100, 60, 230),
    "ADC": (0, 140, 220, 40),
}


def inside_ellipse(x, y, semi_axes):
    a, b = semi_axes
    return ((x - CENTRE) / a) ** 2 + ((y - CENTRE) / b) ** 2 <= 1.0


def in_lesion(x, y):
    dx = x - LESION_CENTRE[0]
    dy = y - LESION_CENTRE[1]
    return dx * dx + dy * dy <= LESION_RADIUS * LESION_RADIUS


def grey(x, y, values):
    background, organ, core, lesion = values
    if lesion is not None and in_lesion(x, y):
        return lesion
    if inside_ellipse(x, y, CORE):
        return core
    if inside_ellipse(x, y, ORGAN):
        return organ
    return background


def bmp_bytes(width, height, pixel):
    """An 8-bit BMP with a grey palette; pixel(x, y) with y = 0 the top row."""
    row_size = (width + 3) // 4 * 4
    palette = b"".join(struct.pack("<BBBB", g, g, g, 0) for g in range(256))
    offset = 14 + 40 + len(palette)
    image_size = row_size * height
    file_header = struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, image_size, 2835, 2835, 256, 0)
    rows = []
    # BMP rows run from the bottom of the picture up.
    for y in range(height - 1, -1, -1):
        row = bytes(pixel(x, y) for x in range(width))
        rows.append(row + b"\0" * (row_size - width))
    return file_header + info_header + palette + b"".join(rows)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples")
    os.makedirs(out_dir, exist_ok=True)
    for name, values in IMAGES.items():
        path = os.path.join(out_dir, name + ".bmp")
        with open(path, "wb") as f:
            f.write(bmp_bytes(SIZE, SIZE, lambda x, y: grey(x, y, values)))
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
