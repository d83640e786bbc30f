#!/usr/bin/env bash
# Times quillet-cli on single images, a batch of photos, phone photos with
# orientation and colour profiles, and a 20-page TIFF scan against img2pdf
# (and, for the JPEG, against copying the file), printing median wall time,
# peak memory and the ratio to img2pdf side by side.
#   bash bench/images/run.sh [BUILD_DIR]
# RUNS sets the number of timed runs of each command (default 7), RUNS_TIFF
# those of the 20-page scan (default 3: img2pdf takes some 20 s a run).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/images"
runs="${RUNS:-7}"
runs_tiff="${RUNS_TIFF:-3}"

source "$root/bench/lib.sh"
bench_need img2pdf:img2pdf /usr/bin/time:time bc:bc
/usr/bin/python3 -c "import PIL" 2>/dev/null || bench_install python3-pil
[ -x "$cli" ] || bash "$root/scripts/build.sh" "$build"
[ -f "$data/photo.jpg" ] && [ -f "$data/batch/11.jpg" ] && [ -f "$data/phone/09.jpg" ] && [ -f "$data/scan.tif" ] ||
  /usr/bin/python3 "$here/make-images.py" "$data"
work="$data/work"

# Runs a command $runs times after removing the PDFs left in $work; prints
# the median wall time in milliseconds and the peak resident memory in MiB,
# and leaves the median in microseconds in $median_us.
median_us=0
measure() {
  local times=() peak=0 start end m
  for _ in $(seq 1 "$runs"); do
    find "$work" -name '*.pdf' -delete
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  find "$work" -name '*.pdf' -delete
  /usr/bin/time -f "%M" -o "$work/rss.txt" "$@" >/dev/null 2>&1
  m=$(tail -1 "$work/rss.txt")
  [ "$m" -gt "$peak" ] && peak=$m
  median_us=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%9.1f ms %8.1f MiB' "$(echo "$median_us / 1000" | bc -l)" "$(echo "$peak / 1024" | bc -l)"
}

row() {
  local label=$1; shift
  printf '  %-26s ' "$label"
  measure "$@"
  printf '\n'
}

# ratio LABEL OURS_US PEER_US TARGET prints our time as a fraction of the peer's.
ratio() {
  printf '  %-26s %9.3f    (target <= %s)\n' "$1" "$(echo "$2 / $3" | bc -l)" "$4"
}

# Each input is converted from a private copy so the outputs land in $work.
rm -rf "$work"
mkdir -p "$work/batch"
cp "$data"/photo.jpg "$data"/photo.png "$data"/photo-alpha.png "$work/"
cp "$data"/batch/*.jpg "$work/batch/"
mkdir -p "$work/phone"
cp "$data"/phone/*.jpg "$work/phone/"
cp "$data"/scan.tif "$work/"
mb() { echo "$(( $(stat -c %s "$1") / 1048576 )).$(( $(stat -c %s "$1") * 10 / 1048576 % 10 )) MB"; }

echo "== 6-megapixel JPEG, 300 dpi ($(mb "$work/photo.jpg"))"
row "quillet-cli" "$cli" "$work/photo.jpg"
row "img2pdf" img2pdf "$work/photo.jpg" -o "$work/img2pdf.pdf"
row "cp (file copy)" cp "$work/photo.jpg" "$work/copy.pdf"

echo "== 6-megapixel PNG without alpha ($(mb "$work/photo.png"))"
row "quillet-cli" "$cli" "$work/photo.png"
row "img2pdf" img2pdf "$work/photo.png" -o "$work/img2pdf.pdf"

echo "== 6-megapixel PNG with alpha ($(mb "$work/photo-alpha.png"))"
row "quillet-cli" "$cli" "$work/photo-alpha.png"
if img2pdf "$work/photo-alpha.png" -o "$work/img2pdf.pdf" >/dev/null 2>&1; then
  row "img2pdf (soft mask)" img2pdf "$work/photo-alpha.png" -o "$work/img2pdf.pdf"
else
  echo "  img2pdf                refuses images with alpha"
fi

batch=("$work"/batch/*.jpg)
echo "== 12 photos, 6 megapixels each ($(du -cm "${batch[@]}" | tail -1 | cut -f1) MB)"
row "quillet-cli" "$cli" "${batch[@]}"
row "quillet-cli --merge" "$cli" --merge --output "$work/merged.pdf" "${batch[@]}"
row "img2pdf (one PDF)" img2pdf "${batch[@]}" -o "$work/img2pdf.pdf"

phone=("$work"/phone/*.jpg)
echo "== 10 phone photos, 12 megapixels, EXIF orientation, Display P3 and sRGB profiles ($(du -cm "${phone[@]}" | tail -1 | cut -f1) MB)"
row "quillet-cli" "$cli" "${phone[@]}"
ours=$median_us
row "quillet-cli --merge" "$cli" --merge --output "$work/merged.pdf" "${phone[@]}"
merged=$median_us
row "img2pdf --rotation=ifvalid" img2pdf --rotation=ifvalid "${phone[@]}" -o "$work/img2pdf.pdf"
peer=$median_us
ratio "ratio, one PDF each" "$ours" "$peer" 0.1
ratio "ratio, merged" "$merged" "$peer" 0.1

echo "== 20-page TIFF scan, A4 at 200 dpi, RGB, LZW ($(mb "$work/scan.tif"))"
runs=$runs_tiff row "quillet-cli" "$cli" "$work/scan.tif"
ours=$median_us
runs=$runs_tiff row "img2pdf" img2pdf "$work/scan.tif" -o "$work/img2pdf.pdf"
ratio "ratio" "$ours" "$median_us" 0.5
