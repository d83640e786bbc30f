#!/usr/bin/env bash
# Times quillet-cli --merge against qpdf, mutool and pdfunite on the same
# inputs, each writing a new file, and prints for every set the median wall
# and cpu time, the peak memory and Quillet's ratios against each peer.
#   bash bench/merge/run.sh [BUILD_DIR]
#   SETS="one large" RUNS=9 bash bench/merge/run.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/merge"
runs="${RUNS:-5}"
sets="${SETS:-one mixed big large encrypted}"

source "$root/bench/lib.sh"
bench_need gs:ghostscript img2pdf:img2pdf qpdf:qpdf mutool:mupdf-tools pdfunite:poppler-utils \
  /usr/bin/time:time bc:bc
[ -x "$cli" ] || bash "$root/scripts/build.sh" "$build"
bash "$here/make-corpus.sh" "$data"

# Runs a command $runs times, each time writing a new $data/out.pdf, and sets
# WALL and CPU (median seconds), PEAK (largest resident set, MiB) and FAILED
# (1 when a run failed, as pdfunite does on encrypted files).
measure() {
  local walls=() cpus=() peak=0 t u s m
  FAILED=0
  for _ in $(seq 1 "$runs"); do
    rm -f "$data/out.pdf"
    /usr/bin/time -f "%e %U %S %M" -o "$data/time.txt" "$@" >/dev/null 2>&1 || FAILED=1
    # time puts "Command exited with non-zero status" above the figures.
    read -r t u s m < <(tail -n 1 "$data/time.txt")
    walls+=("$t")
    cpus+=("$(echo "$u + $s" | bc -l)")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  WALL=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  CPU=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  PEAK=$(echo "$peak / 1024" | bc -l)
}

ratio() { if [ "$(echo "$2 > 0" | bc -l)" = 1 ]; then printf '%.2f' "$(echo "$1 / $2" | bc -l)"; else echo "-"; fi; }

bench_set() {
  local label=$1; shift
  local inputs=("$@")
  local in_mb largest
  in_mb=$(du -cm "${inputs[@]}" | tail -1 | cut -f1)
  largest=$(ls -l "${inputs[@]}" | awk '{print $5}' | sort -n | tail -1)
  echo "== $label: ${#inputs[@]} files, ${in_mb} MB, largest $((largest / 1048576)) MB"
  measure "$cli" --merge --output "$data/out.pdf" "${inputs[@]}"
  local qw=$WALL qc=$CPU
  printf '  %-9s %8.3f s wall %8.3f s cpu %8.1f MiB\n' quillet "$WALL" "$CPU" "$PEAK"
  echo "            output $(du -m "$data/out.pdf" | cut -f1) MB, $(qpdf --show-npages "$data/out.pdf") pages"
  local tool
  for tool in qpdf mutool pdfunite; do
    case $tool in
      qpdf) measure qpdf --empty --pages "${inputs[@]}" -- "$data/out.pdf" ;;
      mutool) measure mutool merge -o "$data/out.pdf" "${inputs[@]}" ;;
      pdfunite) measure pdfunite "${inputs[@]}" "$data/out.pdf" ;;
    esac
    if [ "$FAILED" = 1 ]; then
      printf '  %-9s failed on these inputs\n' "$tool"
      continue
    fi
    printf '  %-9s %8.3f s wall %8.3f s cpu %8.1f MiB   quillet/%s: wall %s, cpu %s\n' \
      "$tool" "$WALL" "$CPU" "$PEAK" "$tool" "$(ratio "$qw" "$WALL")" "$(ratio "$qc" "$CPU")"
  done
}

for set in $sets; do
  mapfile -t files < <(ls "$data/$set"/*.pdf)
  case $set in
    one) bench_set "500 one-page files" "${files[@]}" ;;
    mixed) bench_set "mixed corpus" "${files[@]}" ;;
    big) bench_set "10 x 1000 pages" "${files[@]}" ;;
    large) bench_set "one large photo file and a one-page file" "${files[@]}" ;;
    encrypted) bench_set "the large set encrypted (AES-256, photos restricted)" "${files[@]}" ;;
  esac
done
