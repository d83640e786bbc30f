#!/usr/bin/python3
"""Builds the image benchmark's inputs in the folder given as the argument.

  photo.jpg       3000 x 2000 (6 megapixels), 300 dpi, quality 92
  photo.png       the same pixels as an 8-bit RGB PNG, 300 dpi
  photo-alpha.png the same pixels with a varying alpha channel
  batch/NN.jpg    12 different 3000 x 2000 photos, 300 dpi
  phone/NN.jpg    10 phone-style photos: 4032 x 3024, 4:2:0, an EXIF
                  directory with an orientation (mostly a quarter turn, as a
                  portrait shot stores it) and a Display P3 or sRGB profile
  scan.tif        a 20-page scan: A4 at 200 dpi, RGB, LZW-compressed pages
                  of text lines, some with a colour picture, with scanner noise

The pictures are photo-like (smooth shapes at several scales plus grain),
so they compress about as real photographs do. Needs Pillow.
"""
import os
import struct
import sys

from PIL import Image, ImageChops, ImageCms, ImageDraw, ImageFilter

W, H = 3000, 2000
PHONE_W, PHONE_H = 4032, 3024
PHONE_ORIENTATIONS = (6, 6, 1, 8, 6, 3, 6, 1, 6, 8)
A4_W, A4_H = 1654, 2339


def canvas(width, height):
    """Noise at three scales per channel, some soft shapes, fine grain."""
    channels = []
    for c in range(3):
        layers = [Image.effect_noise((max(2, width // s), max(2, height // s)), sigma).resize(
                      (width, height), Image.BICUBIC)
                  for s, sigma in ((96, 70), (24, 30), (6, 12))]
        mixed = ImageChops.add(ImageChops.add(layers[0], layers[1], 2.0, -64), layers[2], 1.0, 0)
        channels.append(mixed)
    img = Image.merge("RGB", channels)
    draw = ImageDraw.Draw(img)
    for k in range(60):
        x, y = (k * 7919) % width, (k * 104729) % height
        r = 40 + (k * 31) % 260
        draw.ellipse((x - r, y - r, x + r, y + r), fill=((k * 53) % 256, (k * 97) % 256, (k * 193) % 256))
    img = img.filter(ImageFilter.GaussianBlur(2))
    grain = Image.merge("RGB", [Image.effect_noise((width, height), 6) for _ in range(3)])
    return ImageChops.add(img, grain, 1.0, -128)


def s15(v):
    return struct.pack(">i", round(v * 65536))


def icc_profile(space, tags):
    """A version 4 display profile of the given tags (signature, data)."""
    table, data = b"", b""
    start = 128 + 4 + 12 * len(tags)
    for signature, body in tags:
        table += signature + struct.pack(">II", start + len(data), len(body))
        data += body + b"\0" * (-len(body) % 4)
    header = bytearray(128)
    header[8:12] = b"\x04\x30\0\0"
    header[12:24] = b"mntr" + space + b"XYZ "
    header[36:40] = b"acsp"
    header[68:80] = s15(0.9642) + s15(1.0) + s15(0.8249)
    profile = bytes(header) + struct.pack(">I", len(tags)) + table + data
    return struct.pack(">I", len(profile)) + profile[4:]


def display_p3():
    def xyz(x, y, z):
        return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)

    def text(t):
        return b"mluc\0\0\0\0" + struct.pack(">II", 1, 12) + b"enUS" + struct.pack(">II", 2 * len(t), 28) + t.encode("utf-16-be")

    curve = b"para\0\0\0\0\0\3\0\0" + b"".join(s15(v) for v in (2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045))
    return icc_profile(b"RGB ", [(b"desc", text("Display P3")), (b"cprt", text("No copyright")),
                                 (b"wtpt", xyz(0.9642, 1.0, 0.8249)), (b"rXYZ", xyz(0.515121, 0.241196, -0.001053)),
                                 (b"gXYZ", xyz(0.291977, 0.692245, 0.041885)), (b"bXYZ", xyz(0.157104, 0.066574, 0.784073)),
                                 (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)])


def phone_photos(out, big):
    """Phone cameras store a portrait shot sideways and say so in EXIF."""
    p3 = display_p3()
    srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    wide = big.resize((PHONE_W + 400, PHONE_H + 300), Image.BICUBIC)
    for n, orientation in enumerate(PHONE_ORIENTATIONS):
        x, y = (n * 37) % 400, (n * 29) % 300
        shot = wide.crop((x, y, x + PHONE_W, y + PHONE_H))
        exif = Image.Exif()
        exif[0x010F] = "Phone maker"
        exif[0x0110] = "Phone 12"
        exif[0x0112] = orientation
        exif[0x011A] = 72
        exif[0x011B] = 72
        exif[0x0128] = 2
        shot.save(os.path.join(out, "phone", "%02d.jpg" % n), quality=90, subsampling=2,
                  exif=exif.tobytes(), icc_profile=p3 if n % 3 else srgb)


def scan_pages(out, big):
    """Text lines on slightly uneven paper; every fourth page has a picture."""
    pages = []
    for n in range(20):
        page = Image.new("RGB", (A4_W, A4_H), (246, 244, 238))
        draw = ImageDraw.Draw(page)
        for line in range(60):
            top = 160 + line * 34
            x = 150
            words = 8 + (n * 7 + line * 13) % 6
            for w in range(words):
                length = 40 + (n * 31 + line * 17 + w * 53) % 110
                if x + length > A4_W - 150:
                    break
                draw.rectangle((x, top, x + length, top + 14), fill=(30, 30, 36))
                x += length + 22
        if n % 4 == 1:
            picture = big.crop((n * 40, n * 20, n * 40 + 900, n * 20 + 600))
            page.paste(picture, (370, 700))
        noise = Image.merge("RGB", [Image.effect_noise((A4_W, A4_H), 3) for _ in range(3)])
        pages.append(ImageChops.add(page, noise, 1.0, -128))
    pages[0].save(os.path.join(out, "scan.tif"), save_all=True, append_images=pages[1:],
                  compression="tiff_lzw", dpi=(200, 200))


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "batch"), exist_ok=True)
    os.makedirs(os.path.join(out, "phone"), exist_ok=True)
    big = canvas(W + 600, H + 400)
    photo = big.crop((0, 0, W, H))
    photo.save(os.path.join(out, "photo.jpg"), quality=92, dpi=(300, 300))
    photo.save(os.path.join(out, "photo.png"), dpi=(300, 300))
    alpha = Image.linear_gradient("L").resize((W, H)).point(lambda v: 64 + v * 3 // 4)
    with_alpha = photo.copy()
    with_alpha.putalpha(alpha)
    with_alpha.save(os.path.join(out, "photo-alpha.png"), dpi=(300, 300))
    for n in range(12):
        x, y = (n * 50) % 600, (n * 33) % 400
        shot = big.crop((x, y, x + W, y + H))
        if n % 2:
            shot = shot.transpose(Image.FLIP_LEFT_RIGHT)
        shot.save(os.path.join(out, "batch", "%02d.jpg" % n), quality=92, dpi=(300, 300))
    phone_photos(out, big)
    scan_pages(out, big)


if __name__ == "__main__":
    main()
