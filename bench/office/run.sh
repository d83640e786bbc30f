#!/usr/bin/env bash
# Times two sets of 20 office files through quillet-cli - 20 small .docx, and
# 20 mixed .doc/.pptx/.rtf - against 20 separate `soffice --headless
# --convert-to pdf` calls and against one soffice call with all 20, and
# prints wall time, time per document and memory side by side. Quillet runs
# its default number of helper processes (QUILLET_OFFICE_JOBS overrides);
# its memory figure is the peak of all its processes together (the helpers,
# and any LibreOffice they start), sampled while it runs.
# Target: quillet at most 0.3 times the one soffice call.
#   bash bench/office/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$root/bench/lib.sh"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/office"
fixtures="$root/tests/convert/data/office"
runs="${RUNS:-3}"
count=20

command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
bench_need bc:bc gzip:gzip
[ -x "$cli" ] && [ -x "$build/src/platform/office/quillet-office" ] || bash "$root/scripts/build.sh" "$build"

rm -rf "$data"
mkdir -p "$data/docx" "$data/mixed" "$data/out" "$data/tmp"
gzip -dc "$fixtures/deck.ppt.gz" >"$data/deck.ppt"
for i in $(seq -w 1 $count); do
  cp "$fixtures/hello.docx" "$data/docx/doc$i.docx"
  case $(( 10#$i % 3 )) in
    0) cp "$fixtures/hello.doc" "$data/mixed/file$i.doc" ;;
    1) cp "$fixtures/deck.pptx" "$data/mixed/file$i.pptx" ;;
    2) cp "$fixtures/hello.rtf" "$data/mixed/file$i.rtf" ;;
  esac
done
profile="file://$data/profile"

clean() { rm -f "$data"/docx/*.pdf "$data"/mixed/*.pdf "$data"/out/*.pdf; }

# The peak of the summed resident memory (KiB) of every process whose command
# line names quillet's temporary folder, sampled every 20 ms until $1 ends.
sample_memory() {
  local pid=$1 peak=0 sum pids
  while kill -0 "$pid" 2>/dev/null; do
    sum=0
    pids=$(pgrep -f -- "$data/tmp" || true)
    if [ -n "$pids" ]; then
      sum=$(for p in $pids; do cat "/proc/$p/status" 2>/dev/null; done | awk '/^VmRSS:/ {s += $2} END {print s + 0}')
    fi
    [ "$sum" -gt "$peak" ] && peak=$sum
    sleep 0.02
  done
  echo "$peak"
}

# Median wall time (s), time per document (ms) and memory (MiB) of one command
# over $runs runs: for soffice the peak of its largest process, for quillet the
# sampled peak of all its processes together.
measure() {
  local kind=$1; shift
  local times=() peak=0 m
  for _ in $(seq 1 "$runs"); do
    clean
    if [ "$kind" = quillet ]; then
      /usr/bin/time -f "%e %M" -o "$data/time.txt" "$@" >/dev/null 2>&1 &
      local pid=$!
      m=$(sample_memory "$pid")
      wait "$pid" || true
    else
      /usr/bin/time -f "%e %M" -o "$data/time.txt" "$@" >/dev/null 2>&1 || true
      m=$(awk '{print $2}' "$data/time.txt")
    fi
    times+=("$(awk '{print $1}' "$data/time.txt")")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%8.2f s %8.0f ms/doc %8.1f MiB' "$median" "$(echo "$median * 1000 / $count" | bc -l)" \
    "$(echo "$peak / 1024" | bc -l)"
}

secs() { echo "$1" | awk '{print $1}'; }

run_set() {
  local name=$1 what=$2
  local docs=("$data/$name"/*)
  local q many one made
  q=$(measure quillet env TMPDIR="$data/tmp" "$cli" "${docs[@]}")
  made=$(ls "$data/$name"/*.pdf 2>/dev/null | wc -l)
  many=$(measure soffice bash -c 'for f in "$@"; do soffice --headless "-env:UserInstallation='"$profile"'" --convert-to pdf --outdir "'"$data/out"'" "$f"; done' _ "${docs[@]}")
  one=$(measure soffice soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$data/out" "${docs[@]}")
  echo "== $count $what to PDF ($runs runs, median; quillet's memory: all its processes together)"
  printf '  %-22s %s\n' "quillet-cli" "$q" "soffice, $count calls" "$many" "soffice, one call" "$one"
  printf '  quillet / %d calls = %.2f; quillet / one call = %.2f (target at most 0.30)\n' \
    "$count" "$(echo "$(secs "$q") / $(secs "$many")" | bc -l)" "$(echo "$(secs "$q") / $(secs "$one")" | bc -l)"
  echo "  quillet wrote $made of $count PDFs"
}

# soffice gets a profile that already exists; quillet makes fresh private ones
# in every job, and that cost is part of its figure.
soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$data/out" \
  "$data/docx/doc01.docx" "$data/mixed/file01.pptx" >/dev/null 2>&1
clean

echo "machine: $(nproc) cores; quillet helpers: ${QUILLET_OFFICE_JOBS:-default}"
run_set docx "small .docx files"
run_set mixed "mixed .doc/.pptx/.rtf files"
[ -z "$(ls -A "$data/tmp")" ] && echo "nothing left in quillet's temporary folder" || echo "LEFT in temporary folder: $(ls -A "$data/tmp")"
