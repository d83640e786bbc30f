#!/usr/bin/env python3
"""Inputs for the fault test, made from nothing but the standard library.

  fault_inputs.py pdf FILE PAGES MIB   a PDF of PAGES pages, each showing an
                                       uncompressible image of MIB MiB
  fault_inputs.py jpeg FILE MIB        a baseline JPEG header (1000 x 1000,
                                       three components) followed by MIB MiB of
                                       scan data: the converter embeds it byte
                                       for byte without decoding it
"""
import os
import struct
import sys


def write_pdf(path, pages, mib):
    side = int((mib * 1024 * 1024 / 3) ** 0.5)
    data_size = side * side * 3
    offsets = []
    with open(path, "wb") as out:
        def obj(body, stream=b"", random_bytes=0):
            """One object; a stream when it has bytes or random bytes."""
            offsets.append(out.tell())
            out.write(b"%d 0 obj\n" % len(offsets) + body)
            if stream or random_bytes:
                out.write(b"\nstream\n" + stream)
                left = random_bytes
                while left > 0:
                    chunk = min(left, 1 << 22)
                    out.write(os.urandom(chunk))
                    left -= chunk
                out.write(b"\nendstream")
            out.write(b"\nendobj\n")

        out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        kids = b" ".join(b"%d 0 R" % (3 + 3 * i) for i in range(pages))
        obj(b"<< /Type /Catalog /Pages 2 0 R >>")
        obj(b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, pages))
        for i in range(pages):
            page, content, image = 3 + 3 * i, 4 + 3 * i, 5 + 3 * i
            obj(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents %d 0 R"
                b" /Resources << /XObject << /Im0 %d 0 R >> >> >>" % (content, image))
            draw = b"q 600 0 0 600 0 0 cm /Im0 Do Q"
            obj(b"<< /Length %d >>" % len(draw), stream=draw)
            obj(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB"
                b" /BitsPerComponent 8 /Length %d >>" % (side, side, data_size), random_bytes=data_size)
        xref = out.tell()
        out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1))
        for offset in offsets:
            out.write(b"%010d 00000 n \n" % offset)
        out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(offsets) + 1, xref))


def write_jpeg(path, mib):
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body

    header = b"\xff\xd8"
    header += segment(0xE0, b"JFIF\x00\x01\x01\x01\x00\x48\x00\x48\x00\x00")
    header += segment(0xDB, b"\x00" + bytes([16] * 64))
    header += segment(0xC0, b"\x08" + struct.pack(">HH", 1000, 1000) + b"\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    header += segment(0xC4, b"\x00" + bytes([0, 1] + [0] * 14) + b"\x00")
    header += segment(0xC4, b"\x10" + bytes([0, 1] + [0] * 14) + b"\x00")
    header += segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")
    with open(path, "wb") as out:
        out.write(header)
        left = mib << 20
        while left > 0:
            chunk = min(left, 1 << 22)
            # No 0xFF in the scan data, so that no marker appears in it.
            out.write(os.urandom(chunk).replace(b"\xff", b"\x00"))
            left -= chunk
        out.write(b"\xff\xd9")


if __name__ == "__main__":
    if sys.argv[1] == "pdf":
        write_pdf(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        write_jpeg(sys.argv[2], int(sys.argv[3]))
