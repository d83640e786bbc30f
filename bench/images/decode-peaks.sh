#!/usr/bin/env bash
# Peak memory of quillet-cli converting images near the decode limit (1 GiB
# for the pixels and everything the decoder keeps beside them), each under a
# .png name so that every one is decoded: lossless WebP (libwebp keeps an
# ARGB copy), progressive JPEG (libjpeg keeps every coefficient), 16-bit PNG
# (converted to 8 bits), baseline JPEG, PNG with alpha, lossy WebP, and an
# uncompressed BMP (whose file is read into memory whole).
# Targets: what is refused is refused with "无法解码图片" at a small peak;
# what converts peaks near the size of its decoded pixels (plus the file
# itself for uncompressed formats), never at twice the limit.
#   bash bench/images/decode-peaks.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/decode-peaks"

source "$root/bench/lib.sh"
bench_need /usr/bin/time:time bc:bc
/usr/bin/python3 -c "import PIL" 2>/dev/null || bench_install python3-pil
[ -x "$cli" ] || bash "$root/scripts/build.sh" "$build"
rm -rf "$data"
mkdir -p "$data"

/usr/bin/python3 - "$data" <<'PY'
import os, sys
from PIL import Image
out = sys.argv[1]

def gradient(mode, n):
    """A smooth picture: quick to make, small to store."""
    img = Image.linear_gradient("L").resize((n, n))
    if mode == "L":
        return img
    return Image.merge(mode, [img, img.rotate(90), img.transpose(Image.FLIP_LEFT_RIGHT)] + ([img] if mode == "RGBA" else []))

cases = [
    ("webp-lossless-16383", "RGB", 16383, dict(format="WEBP", lossless=True)),
    ("webp-lossless-11000", "RGB", 11000, dict(format="WEBP", lossless=True)),
    ("webp-lossy-12000", "RGB", 12000, dict(format="WEBP", quality=80)),
    ("jpeg-progressive-16000", "RGB", 16000, dict(format="JPEG", quality=85, progressive=True)),
    ("jpeg-progressive-11000", "RGB", 11000, dict(format="JPEG", quality=85, progressive=True)),
    ("jpeg-baseline-16000", "RGB", 16000, dict(format="JPEG", quality=85)),
    ("png-alpha-16000", "RGBA", 16000, dict(format="PNG", compress_level=1)),
    ("bmp-16000", "RGB", 16000, dict(format="BMP")),
]
for name, mode, n, options in cases:
    gradient(mode, n).save(os.path.join(out, name + ".png"), **options)
# 16-bit grey: decoded as 16-bit, then made 8-bit.
Image.linear_gradient("L").resize((16000, 16000)).convert("I").point(lambda v: v * 257).save(
    os.path.join(out, "png-16-bit-grey-16000.png"), format="PNG", compress_level=1)
PY

printf '  %-28s %10s %10s  %s\n' "input (as .png)" "file" "peak" "result"
for input in "$data"/*.png; do
  rm -f "$data"/*.pdf
  status=0
  /usr/bin/time -f "%M" -o "$data/rss.txt" "$cli" "$input" >"$data/out.txt" 2>/dev/null || status=$?
  result=$(grep -o '无法解码图片\|全部转换成功\|图片转PDF失败' "$data/out.txt" | head -1)
  printf '  %-28s %7d MiB %6.0f MiB  %s\n' "$(basename "$input" .png)" "$(( $(stat -c %s "$input") >> 20 ))" \
    "$(echo "$(tail -1 "$data/rss.txt") / 1024" | bc -l)" "${result:-exit $status}"
done
echo "  (the decode limit is 1024 MiB)"
