#!/usr/bin/python3
"""Builds the image benchmark's inputs in the folder given as the argument.

  photo.jpg       3000 x 2000 (6 megapixels), 300 dpi, quality 92
  photo.png       the same pixels as an 8-bit RGB PNG, 300 dpi
  photo-alpha.png the same pixels with a varying alpha channel
  batch/NN.jpg    12 different 3000 x 2000 photos, 300 dpi

The pictures are photo-like (smooth shapes at several scales plus grain),
so they compress about as real photographs do. Needs Pillow.
"""
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

W, H = 3000, 2000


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


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "batch"), exist_ok=True)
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


if __name__ == "__main__":
    main()
