#!/usr/bin/env bash
# Truncation test: another program shortens an input of a large merge at
# thirty moments while quillet-cli merges it (while the inputs are read and
# while the output is written), and each run is checked:
#   - the process ends by itself with 0, 1 or 2 (a SIGBUS once ended it);
#   - a complete merge is whole: qpdf checks it and counts its pages (every
#     page, or, when the shortened input was skipped, the others' pages);
#   - whenever the shortened input is not in the result, the summary says
#     why: "文件在转换过程中被修改" (a failed merge names the input);
#   - a failed merge leaves no output, and no temporary file is left beside it.
# Prints one table row per run and exits non-zero when a check fails.
#   bash truncation_test.sh QUILLET_CLI [MIB]     (MIB: size of each input)
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
mib="${2:-${QUILLET_FAULT_MIB:-64}}"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in python3 qpdf; do
  command -v "$tool" >/dev/null || { echo "truncation test: $tool not found, skipped"; exit 77; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/quillet-truncate-XXXXXX")"
trap 'rm -rf "$work"' EXIT
inputs="$work/inputs" out="$work/out"
mkdir -p "$inputs" "$out" "$work/tmp"
# Two kinds of shortened input, taken in turn: one of many small pages, whose
# reading takes a while (its pages are read from the file while the
# truncations come), and one of large images, whose data are copied from it
# while the output is written. The first and last inputs hold large images.
python3 "$here/fault_inputs.py" pdf "$inputs/first.pdf" 20 $(( (mib + 19) / 20 ))
python3 "$here/fault_inputs.py" pdf "$inputs/pages.pdf" 20000 0
python3 "$here/fault_inputs.py" pdf "$inputs/images.pdf" 20 $(( (mib + 19) / 20 ))
python3 "$here/fault_inputs.py" pdf "$inputs/last.pdf" 20 $(( (mib + 19) / 20 ))
other_pages=40
changed_text="文件在转换过程中被修改"

# One merge of each kind without interference, for its duration.
declare -A full
for kind in pages images; do
  start=$(date +%s%N)
  (cd "$out" && TMPDIR="$work/tmp" "$cli" --merge --output merged.pdf "$inputs/first.pdf" "$inputs/$kind.pdf" \
    "$inputs/last.pdf" >/dev/null 2>&1) || { echo "truncation test: the merge fails without interference"; exit 1; }
  full[$kind]=$(( ($(date +%s%N) - start) / 1000000 ))
  rm -f "$out/merged.pdf"
done

echo "| run | shortened input | at | to bytes | exit | result | says $changed_text | left beside the output |"
echo "|---|---|---|---|---|---|---|---|"
failures=0
for run in $(seq 1 30); do
  kind=pages; [ $((run % 2)) -eq 0 ] && kind=images
  cp "$inputs/$kind.pdf" "$work/victim.pdf"
  size=$(stat -c %s "$work/victim.pdf")
  all_pages=$(( other_pages + $(qpdf --show-npages "$work/victim.pdf") ))
  # Moments over the whole merge, and lengths from nothing to almost all.
  delay=$(awk -v t="${full[$kind]}" -v r="$run" 'BEGIN { printf "%.4f", t * (r - 0.5) / 30000 }')
  keep=$(( size * ((run * 7) % 30) / 30 ))
  (cd "$out" && TMPDIR="$work/tmp" exec "$cli" --merge --output merged.pdf "$inputs/first.pdf" "$work/victim.pdf" \
    "$inputs/last.pdf" >"$work/stdout" 2>/dev/null) &
  pid=$!
  # The moment counts from when the merge has the input open: shortened
  # before that, it would be a damaged file, not a changed one.
  for _ in $(seq 6000); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF "$work/victim.pdf" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  sleep "$delay"
  truncate -s "$keep" "$work/victim.pdf"
  wait "$pid"; status=$?
  ok=1 result="-" says=no
  grep -qF "$changed_text" "$work/stdout" && says=yes
  pages=""
  [ -f "$out/merged.pdf" ] && qpdf --check "$out/merged.pdf" >/dev/null 2>&1 &&
    pages=$(qpdf --show-npages "$out/merged.pdf" 2>/dev/null)
  case $status in
    0) result="all $pages pages"; [ "$pages" = "$all_pages" ] || ok=0 ;;
    1) result="others' $pages pages"; [ "$pages" = "$other_pages" ] && [ "$says" = yes ] || ok=0 ;;
    2) result="failed"; [ ! -e "$out/merged.pdf" ] && [ "$says" = yes ] && grep -qF victim.pdf "$work/stdout" || ok=0 ;;
    *) result="ENDED BY SIGNAL $((status - 128))"; ok=0 ;;
  esac
  left=$(find "$out" -mindepth 1 -maxdepth 1 -name '.quillet-*' | wc -l)
  [ "$left" -eq 0 ] || ok=0
  printf '| %d | %s | %sms | %d | %d | %s | %s | %d |\n' "$run" "$kind" "$(awk -v d="$delay" 'BEGIN { printf "%.1f", d * 1000 }')" \
    "$keep" "$status" "$result" "$says" "$left"
  [ "$ok" -eq 1 ] || failures=$((failures + 1))
  rm -f "$out/merged.pdf"
done
if [ "$failures" -gt 0 ]; then echo "truncation test: $failures runs failed"; exit 1; fi
echo "truncation test: no run crashed, every changed input was named"
