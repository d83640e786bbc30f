#!/usr/bin/env bash
# Fault test: kills quillet-cli with SIGKILL, SIGTERM and SIGINT at several
# moments of a large merge (into a free name, and replacing an explicit
# --output), of a publish across file systems (the job folder on a small
# tmpfs; needs root to mount it, skipped otherwise) and of an office export
# (skipped without LibreOffice), and checks what is left:
#   - no partial file under any final name: every file there is either one
#     that was there before, unchanged, or a complete result;
#   - no temporary file beside the outputs;
#   - an existing output intact (or, for --output, completely replaced with
#     its mode kept);
#   - after SIGTERM and SIGINT the exit status 143 or 130, no job folder and
#     no office process; after SIGKILL the next job removes the job folder.
# Prints one table row per run and exits non-zero when a check fails.
#   bash fault_test.sh QUILLET_CLI [MIB]     (MIB: size of each large input)
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
mib="${2:-${QUILLET_FAULT_MIB:-120}}"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in python3 qpdf; do
  command -v "$tool" >/dev/null || { echo "fault test: $tool not found, skipped"; exit 77; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/quillet-fault-XXXXXX")"
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  umount "$work/full" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
inputs="$work/inputs" out="$work/out" tmp="$work/tmp"
mkdir -p "$inputs" "$out" "$tmp"
python3 "$here/fault_inputs.py" pdf "$inputs/big1.pdf" 20 $(( (mib + 19) / 20 ))
python3 "$here/fault_inputs.py" pdf "$inputs/big2.pdf" 20 $(( (mib + 19) / 20 ))
python3 "$here/fault_inputs.py" jpeg "$inputs/photo.jpg" "$mib"
failures=0

row() { printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$@"; }
echo "| case | signal | at | exit | under final names | temporary files beside outputs | existing output | job folder | office processes |"
echo "|---|---|---|---|---|---|---|---|---|"

# Processes that still know the work folder (the office helper has its
# profile and TMPDIR there).
leftover_processes() {
  local n=0 p
  for p in /proc/[0-9]*; do
    [ "$p" = "/proc/$$" ] && continue
    { tr '\0' '\n' < "$p/cmdline" | grep -qF "$work/" || tr '\0' '\n' < "$p/environ" | grep -q "^TMPDIR=$tmpdir/"; } \
      2>/dev/null && n=$((n + 1))
  done
  echo "$n"
}

# Runs the CLI in $out with TMPDIR=$tmpdir, sends `signal` after `delay`
# seconds (none when empty) and sets `status` and `elapsed` (milliseconds).
run_cli() {
  local signal=$1 delay=$2; shift 2
  local start end pid
  start=$(date +%s%N)
  (cd "$out" && TMPDIR="$tmpdir" exec "$cli" "$@" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  if [ -n "$delay" ]; then sleep "$delay"; kill "-$signal" "$pid" 2>/dev/null; fi
  { wait "$pid"; } 2>/dev/null; status=$?
  end=$(date +%s%N)
  elapsed=$(( (end - start) / 1000000 ))
}

# What is in $out now, checked against what was there before (`before`
# holds "name checksum" lines) and what a complete result must be.
#   check_outputs RESULT_PAGES REFERENCE   (REFERENCE: a file a result must equal, or "")
check_outputs() {
  local pages=$1 reference=$2 name verdict="none new" temps=0 existing="intact" new=0 bad=0
  while IFS= read -r -d '' path; do
    name="${path##*/}"
    case "$name" in .quillet-*) temps=$((temps + 1)); continue ;; esac
    local old; old=$(awk -v n="$name" '$2 == n { print $1 }' "$work/before")
    if [ -n "$old" ]; then
      if [ "$(sha1sum < "$path" | cut -c1-40)" != "$old" ]; then
        if [ "$name" = "explicit.pdf" ] && complete "$path" "$pages" "$reference"; then existing="replaced, complete"
        else existing="CHANGED"; bad=1; fi
      fi
      continue
    fi
    new=$((new + 1))
    complete "$path" "$pages" "$reference" || { bad=1; verdict="PARTIAL: $name"; }
  done < <(find "$out" -mindepth 1 -maxdepth 1 -print0)
  [ "$new" -gt 0 ] && [ "$bad" -eq 0 ] && verdict="$new complete"
  [ "$temps" -gt 0 ] && bad=1
  finals="$verdict" temporaries="$temps" existing_state="$existing"
  return $bad
}

complete() {
  local path=$1 pages=$2 reference=$3
  if [ -n "$reference" ]; then cmp -s "$path" "$reference"; return; fi
  qpdf --check "$path" >/dev/null 2>&1 && [ "$(qpdf --show-npages "$path" 2>/dev/null)" = "$pages" ]
}

snapshot() { (cd "$out" && for f in * .[!.]*; do [ -f "$f" ] && printf '%s %s\n' "$(sha1sum < "$f" | cut -c1-40)" "$f"; done) > "$work/before"; }

job_folders() { find "$tmpdir" -mindepth 1 -maxdepth 1 -name 'OrvelQuillet_*' | wc -l; }

# One scenario: `name`, the pages of a complete result, a reference file
# (or ""), a set-up command run before each try, then the CLI's arguments.
scenario() {
  local name=$1 pages=$2 reference=$3 setup=$4; shift 4
  eval "$setup"
  run_cli "" "" "$@"
  local full=$elapsed
  [ "$status" -eq 0 ] || { echo "fault test: $name does not complete without a signal ($status)"; cat "$work/stdout"; failures=$((failures + 1)); return; }
  local signal fraction delay
  for signal in KILL TERM INT; do
    for fraction in 5 25 50 75 95; do
      eval "$setup"
      snapshot
      delay=$(awk -v t="$full" -v f="$fraction" 'BEGIN { printf "%.3f", t * f / 100000 }')
      run_cli "$signal" "$delay" "$@"
      local ok=0 folder procs expect
      check_outputs "$pages" "$reference" || ok=1
      folder=$(job_folders)
      procs=$(leftover_processes)
      case $signal in TERM) expect=143 ;; INT) expect=130 ;; KILL) expect=137 ;; esac
      local exit_text="$status"
      [ "$status" -eq 0 ] && exit_text="0 (done first)"
      if [ "$status" -ne 0 ] && [ "$status" -ne "$expect" ]; then ok=1; fi
      local folder_text="none"
      if [ "$signal" = KILL ]; then
        if [ "$folder" -gt 0 ]; then
          # The next job removes the folder of the killed one.
          (cd "$inputs" && TMPDIR="$tmpdir" "$cli" --merge --output "$work/probe.pdf" big1.pdf >/dev/null 2>&1)
          rm -f "$work/probe.pdf"
          if [ "$(job_folders)" -eq 0 ]; then folder_text="left, removed by the next job"
          else folder_text="LEFT"; ok=1; fi
        fi
        [ "$procs" -gt 0 ] && { sleep 1; procs=$(leftover_processes); }
      else
        [ "$folder" -gt 0 ] && { folder_text="LEFT"; ok=1; }
        [ "$procs" -gt 0 ] && ok=1
      fi
      row "$name" "SIG$signal" "${delay}s (${fraction}% of ${full} ms)" "$exit_text" "$finals" "$temporaries" \
        "$existing_state" "$folder_text" "$procs"
      [ "$ok" -eq 0 ] || failures=$((failures + 1))
    done
  done
}

tmpdir="$tmp"
reset_out() { find "$out" -mindepth 1 -delete; }
# The merged file goes beside the first input: the inputs are linked into $out.
scenario "merge into a free name" 40 "" \
  'reset_out; ln "$inputs/big1.pdf" "$inputs/big2.pdf" "$out/"; echo "an earlier merge" > "$out/转换结果_合并.pdf"' \
  --merge big1.pdf big2.pdf
scenario "merge replacing --output" 40 "" \
  'reset_out; cp "$inputs/big1.pdf" "$out/explicit.pdf"; chmod 600 "$out/explicit.pdf"' \
  --merge --output explicit.pdf "$inputs/big2.pdf" "$inputs/big1.pdf"
if [ "$(stat -c %a "$out/explicit.pdf" 2>/dev/null)" != 600 ]; then
  echo "fault test: the replaced --output lost its mode"; failures=$((failures + 1)); fi

# Across file systems: the job folder on a small tmpfs, the output on the disk.
if [ "$(id -u)" -eq 0 ] && mkdir -p "$work/tmpfs" &&
   mount -t tmpfs -o size=$(( mib * 2 + 64 ))m quillet-fault "$work/tmpfs" 2>/dev/null; then
  mounted="$work/tmpfs"
  tmpdir="$work/tmpfs"
  (cd "$inputs" && TMPDIR="$tmp" "$cli" photo.jpg >/dev/null 2>&1) && mv "$inputs/photo.pdf" "$work/photo-reference.pdf"
  scenario "publish across file systems" 1 "$work/photo-reference.pdf" \
    'reset_out; cp "$inputs/photo.jpg" "$out/photo.jpg"; echo "mine" > "$out/photo.pdf"' \
    photo.jpg
  tmpdir="$tmp"
else
  echo "fault test: publishing across file systems skipped (mounting a tmpfs for the job folder needs root)"
fi

# A full disk: the failure says so, and nothing is left on it.
if [ "$(id -u)" -eq 0 ] && mkdir -p "$work/full" && mount -t tmpfs -o size=4m quillet-full "$work/full" 2>/dev/null; then
  head -c 8388608 /dev/zero > "$work/full/filler" 2>/dev/null
  python3 "$here/fault_inputs.py" jpeg "$inputs/small.jpg" 1
  (cd "$inputs" && TMPDIR="$tmp" "$cli" --merge --output "$work/full/merged.pdf" big1.pdf >"$work/stdout" 2>/dev/null)
  merge_status=$?
  (cd "$inputs" && TMPDIR="$work/full" "$cli" small.jpg >"$work/stdout2" 2>/dev/null)
  image_status=$?
  rm -f "$inputs/small.pdf"
  left=$(find "$work/full" -mindepth 1 ! -name filler | wc -l)
  merge_text=$(grep -c "写出合并结果失败（错误码 3），请检查目标目录是否可写。（磁盘已满）" "$work/stdout")
  image_text=$(grep -c "small.jpg  (图片转PDF失败（磁盘已满）)" "$work/stdout2")
  row "merge onto a full disk" "-" "-" "$merge_status" "says 磁盘已满: $merge_text" "-" "-" "left on the disk: $left" "-"
  row "job folder on a full disk" "-" "-" "$image_status" "says 磁盘已满: $image_text" "-" "-" "-" "-"
  if [ "$merge_status" -ne 2 ] || [ "$merge_text" -ne 1 ] || [ "$image_status" -ne 1 ] || [ "$image_text" -ne 1 ] ||
     [ "$left" -ne 0 ]; then failures=$((failures + 1)); fi
  umount "$work/full"
else
  echo "fault test: full disk skipped (mounting a small tmpfs needs root)"
fi

# An office export in flight: its helper must go with the job.
if command -v soffice >/dev/null || [ -x /usr/lib/libreoffice/program/soffice ]; then
  python3 -c "
import sys
with open(sys.argv[1], 'w') as f:
    for i in range(12000): f.write('Line %d of a plain text that the office export lays out over many pages.\\n' % i)
" "$inputs/notes.txt"
  (cd "$inputs" && TMPDIR="$tmp" "$cli" notes.txt >/dev/null 2>&1)
  pages=$(qpdf --show-npages "$inputs/notes.pdf" 2>/dev/null || echo 0)
  rm -f "$inputs/notes.pdf"
  scenario "office export" "$pages" "" 'reset_out; cp "$inputs/notes.txt" "$out/notes.txt"' notes.txt
else
  echo "fault test: office export skipped (LibreOffice not installed)"
fi

if [ "$failures" -gt 0 ]; then echo "fault test: $failures runs failed"; exit 1; fi
echo "fault test: every run left the outputs whole"
