#!/usr/bin/python3
"""Writes a TIFF file of COUNT one-pixel RGB pages to PATH, byte by byte (no
image library: a hundred thousand pages take a second).

  make-tiff-pages.py PATH COUNT

Each page is an uncompressed 1 x 1 RGB directory marked as a page, with a
resolution of 10 dpi (a 7.2-point page, which img2pdf also takes) and a colour
of its own; the directories are chained in file order, as scanners write them.
"""
import struct
import sys


def page_directory(offset, pixel_at, last):
    """The directory at `offset` with its values right after it."""
    entries = 12
    values_at = offset + 2 + entries * 12 + 4
    bits_at, xres_at, yres_at = values_at, values_at + 6, values_at + 14
    tags = [
        (254, 4, 1, 2),                   # NewSubfileType: a page
        (256, 4, 1, 1),                   # ImageWidth
        (257, 4, 1, 1),                   # ImageLength
        (258, 3, 3, bits_at),             # BitsPerSample 8, 8, 8
        (259, 3, 1, 1),                   # Compression: none
        (262, 3, 1, 2),                   # Photometric: RGB
        (273, 4, 1, pixel_at),            # StripOffsets
        (277, 3, 1, 3),                   # SamplesPerPixel
        (278, 4, 1, 1),                   # RowsPerStrip
        (279, 4, 1, 3),                   # StripByteCounts
        (282, 5, 1, xres_at),             # XResolution
        (283, 5, 1, yres_at),             # YResolution
    ]
    assert len(tags) == entries
    out = struct.pack("<H", entries)
    for tag, kind, n, value in tags:
        if kind == 3 and n == 1:
            out += struct.pack("<HHIHH", tag, kind, n, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, n, value)
    size = len(out) + 4 + 6 + 16
    # The next page's pixel (4 bytes with its padding) comes before its directory.
    out += struct.pack("<I", 0 if last else offset + size + 4)
    out += struct.pack("<HHH", 8, 8, 8) + struct.pack("<IIII", 10, 1, 10, 1)
    return out


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    offset = 8
    chunks = []
    for k in range(count):
        pixel_at = offset
        pixel = bytes(((k * 37) % 256, (k * 11) % 256, 200))
        directory_at = pixel_at + 4  # the pixel, padded to an even offset
        directory = page_directory(directory_at, pixel_at, k == count - 1)
        chunks.append(pixel + b"\0" + directory)
        offset = directory_at + len(directory)
    # The header's first directory follows the first page's pixel.
    with open(path, "wb") as f:
        f.write(b"II*\0" + struct.pack("<I", 12) + b"".join(chunks))


if __name__ == "__main__":
    main()
