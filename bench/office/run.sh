#!/usr/bin/env bash
# Times 20 small .docx files through quillet-cli against 20 separate
# `soffice --headless --convert-to pdf` calls and against one soffice call
# with all 20, and prints wall time, time per document and peak memory side
# by side. Target: quillet at most a fifth of the 20 calls and no slower than
# the single call.
#   bash bench/office/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/office"
runs="${RUNS:-3}"
count=20

command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
[ -x "$cli" ] && [ -x "$build/src/platform/office/quillet-office" ] || bash "$root/scripts/build.sh" "$build"

rm -rf "$data"
mkdir -p "$data/docs" "$data/out" "$data/tmp"
for i in $(seq -w 1 $count); do
  cp "$root/tests/convert/data/office/hello.docx" "$data/docs/doc$i.docx"
done
docs=("$data"/docs/*.docx)
profile="file://$data/profile"

clean() { rm -f "$data"/docs/*.pdf "$data"/out/*.pdf; }

twenty_calls() {
  for f in "${docs[@]}"; do
    soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$data/out" "$f"
  done
}
one_call() { soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$data/out" "${docs[@]}"; }
quillet() { TMPDIR="$data/tmp" "$cli" "${docs[@]}"; }
export -f twenty_calls one_call quillet
export data profile cli
export docs_list="${docs[*]}"

# Median wall time (s), time per document (ms) and peak resident memory (MiB)
# of one command over $runs runs. The peak covers the command's children that
# it waited for (quillet's helper, soffice's office process).
measure() {
  local times=() peak=0
  for _ in $(seq 1 "$runs"); do
    clean
    /usr/bin/time -f "%e %M" -o "$data/time.txt" "$@" >/dev/null 2>&1 || true
    read -r t m < "$data/time.txt"
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%8.2f s %8.0f ms/doc %8.1f MiB' "$median" "$(echo "$median * 1000 / $count" | bc -l)" \
    "$(echo "$peak / 1024" | bc -l)"
}

# soffice gets a profile that already exists; quillet makes a fresh private one
# in every job, and that cost is part of its figure.
soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$data/out" "${docs[0]}" >/dev/null 2>&1
clean

echo "== $count small .docx files to PDF ($runs runs, median)"
q=$(measure bash -c 'docs=($docs_list); quillet "${docs[@]}"')
made=$(ls "$data"/docs/*.pdf 2>/dev/null | wc -l)
many=$(measure bash -c 'docs=($docs_list); twenty_calls')
one=$(measure bash -c 'docs=($docs_list); one_call')
printf '  %-22s %s\n' "quillet-cli" "$q" "soffice, $count calls" "$many" "soffice, one call" "$one"
secs() { echo "$1" | awk '{print $1}'; }
printf '  quillet / %d calls = %.2f (target at most 0.20); quillet / one call = %.2f (target at most 1.00)\n' \
  "$count" "$(echo "$(secs "$q") / $(secs "$many")" | bc -l)" "$(echo "$(secs "$q") / $(secs "$one")" | bc -l)"
echo "  quillet wrote $made of $count PDFs"
[ -z "$(ls -A "$data/tmp")" ] && echo "  nothing left in quillet's temporary folder" || echo "  LEFT in temporary folder: $(ls -A "$data/tmp")"
