#!/usr/bin/env bash
# Times quillet-cli --merge against qpdf, mutool and pdfunite on the same
# inputs and prints wall time and peak memory side by side.
#   bash bench/merge/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/merge"
runs="${RUNS:-5}"

source "$root/bench/lib.sh"
bench_need gs:ghostscript img2pdf:img2pdf qpdf:qpdf mutool:mupdf-tools pdfunite:poppler-utils \
  /usr/bin/time:time bc:bc
[ -x "$cli" ] || bash "$root/scripts/build.sh" "$build"
bash "$here/make-corpus.sh" "$data"

# Median wall time (s) and the peak resident memory (MiB) of one command over $runs runs.
measure() {
  local times=() peak=0
  for _ in $(seq 1 "$runs"); do
    rm -f "$data/out.pdf"
    /usr/bin/time -f "%e %M" -o "$data/time.txt" "$@" >/dev/null 2>&1 || true
    read -r t m < "$data/time.txt"
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%8.3f s %8.1f MiB' "$median" "$(echo "$peak / 1024" | bc -l)"
}

bench_set() {
  local label=$1; shift
  local inputs=("$@")
  local in_mb largest
  in_mb=$(du -cm "${inputs[@]}" | tail -1 | cut -f1)
  largest=$(ls -l "${inputs[@]}" | awk '{print $5}' | sort -n | tail -1)
  echo "== $label: ${#inputs[@]} files, ${in_mb} MB, largest $((largest / 1048576)) MB"
  printf '  %-10s %s\n' quillet "$(measure "$cli" --merge --output "$data/out.pdf" "${inputs[@]}")"
  local out_mb
  "$cli" --merge --output "$data/out.pdf" "${inputs[@]}" >/dev/null 2>&1 || true
  out_mb=$(du -m "$data/out.pdf" | cut -f1)
  echo "             output ${out_mb} MB, $(qpdf --show-npages "$data/out.pdf") pages"
  printf '  %-10s %s\n' qpdf "$(measure qpdf --empty --pages "${inputs[@]}" -- "$data/out.pdf")"
  printf '  %-10s %s\n' mutool "$(measure mutool merge -o "$data/out.pdf" "${inputs[@]}")"
  printf '  %-10s %s\n' pdfunite "$(measure pdfunite "${inputs[@]}" "$data/out.pdf")"
}

mapfile -t mixed < <(ls "$data"/mixed/*.pdf)
mapfile -t big < <(ls "$data"/big/*.pdf)
bench_set "mixed corpus" "${mixed[@]}"
bench_set "10 x 1000 pages" "${big[@]}"
