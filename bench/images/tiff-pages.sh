#!/usr/bin/env bash
# Times quillet-cli on TIFF files of many one-pixel pages (1,000, 4,000 and
# 10,000) against img2pdf, which shows whether a page costs the same however
# far into the file it is, and measures how soon a stop (SIGTERM) ends the
# conversion of a 100,000-page file.
#   bash bench/images/tiff-pages.sh [BUILD_DIR]
# Targets: 10,000 pages in a few seconds (time per page flat across the three
# files); the stop within a second.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
work="$root/bench/out/tiff-pages"

source "$root/bench/lib.sh"
bench_need img2pdf:img2pdf /usr/bin/time:time bc:bc
[ -x "$cli" ] || bash "$root/scripts/build.sh" "$build"
rm -rf "$work"
mkdir -p "$work"
for n in 1000 4000 10000 100000; do /usr/bin/python3 "$here/make-tiff-pages.py" "$work/p$n.tif" "$n"; done

# run LABEL COMMAND... prints the wall time, the time per page and the peak memory.
run() {
  local label=$1 pages=$2; shift 2
  rm -f "$work"/*.pdf
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss.txt" "$@" >/dev/null 2>&1 || { echo "  $label failed" >&2; return 0; }
  end=$(date +%s%N)
  local ms=$(( (end - start) / 1000000 ))
  printf '  %-22s %8d ms %8.3f ms/page %8.1f MiB\n' "$label" "$ms" "$(echo "$ms / $pages" | bc -l)" \
    "$(echo "$(tail -1 "$work/rss.txt") / 1024" | bc -l)"
}

for n in 1000 4000 10000; do
  echo "== $n one-pixel pages ($(( $(stat -c %s "$work/p$n.tif") / 1024 )) KiB)"
  run "quillet-cli" "$n" "$cli" "$work/p$n.tif"
  pdfinfo "$work/p$n.pdf" 2>/dev/null | grep -q "^Pages: *$n$" || echo "  (quillet-cli's PDF does not have $n pages)"
  run "img2pdf" "$n" img2pdf "$work/p$n.tif" -o "$work/img2pdf.pdf"
done

echo "== stop (SIGTERM) one second into a 100,000-page file"
rm -f "$work"/*.pdf
"$cli" "$work/p100000.tif" >/dev/null 2>"$work/progress.txt" &
pid=$!
until grep -q "正在转换" "$work/progress.txt" 2>/dev/null; do sleep 0.05; done
sleep 1
start=$(date +%s%N)
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
end=$(date +%s%N)
left=$(find "$work" -name '*.pdf' | wc -l)
printf '  %-22s %8d ms  exit status %d, %d PDF left  (target: under 1000 ms, 143, none)\n' \
  "from signal to exit" "$(( (end - start) / 1000000 ))" "$status" "$left"
