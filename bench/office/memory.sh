#!/usr/bin/env bash
# The office helper's memory limit on the audit's document, a .docx with a
# table of 20,000 rows and 50 columns (which grew one helper to 6 GB before
# its time limit ended it): quillet-cli converts it together with a small
# document, with the default limit (2 GiB) and with QUILLET_OFFICE_MEMORY_MB
# set to 1024, and the peak resident memory of the helpers (with anything
# they start) is sampled while it runs. soffice's own conversion of the same
# file is shown beside it for as long as the time limit of the check (60 s).
# Targets: the peak near the limit (within one sampling step of growth), the
# table failing with "Word 导出PDF失败（文档过大）", the small document
# converted, no helper process and nothing in the temporary folder left.
#   bash bench/office/memory.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$root/bench/lib.sh"
build="${1:-$root/build}"
cli="$build/src/cli/quillet-cli"
data="$root/bench/out/office-memory"
bench_need bc:bc
[ -x "$cli" ] && [ -x "$build/src/platform/office/quillet-office" ] || bash "$root/scripts/build.sh" "$build"

rm -rf "$data"
mkdir -p "$data/in" "$data/tmp"
cp "$root/tests/convert/data/office/hello.docx" "$data/in/small.docx"
/usr/bin/python3 - "$data/in/table.docx" <<'PY'
import sys, zipfile
cell = "<w:tc><w:p><w:r><w:t>0</w:t></w:r></w:p></w:tc>"
table = "<w:tbl>" + ("<w:tr>" + cell * 50 + "</w:tr>") * 20000 + "</w:tbl>"
ns = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr("word/document.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document ' + ns + '><w:body>' + table + '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>')
PY
echo "== a 20,000 x 50 table ($(( $(stat -c %s "$data/in/table.docx") / 1024 )) KiB) and a small document"

# The resident memory, in KiB, of the processes whose command names $1 and
# their descendants.
resident_kib() {
  local total=0 p c kib
  local todo=($(pgrep -x "$1" || true))
  while [ ${#todo[@]} -gt 0 ]; do
    p=${todo[0]}; todo=("${todo[@]:1}")
    kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$p/status" 2>/dev/null || true)
    total=$(( total + ${kib:-0} ))
    for c in $(cat /proc/$p/task/*/children 2>/dev/null); do todo+=("$c"); done
  done
  echo "$total"
}

# run LABEL PROCESS COMMAND... runs COMMAND, sampling the memory of PROCESS
# every 50 ms, and prints the wall time and the peak.
run() {
  local label=$1 process=$2; shift 2
  local peak=0 now start end status=0
  start=$(date +%s%N)
  "$@" >"$data/out.txt" 2>/dev/null &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    now=$(resident_kib "$process")
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.05
  done
  wait "$pid" 2>/dev/null || status=$?
  end=$(date +%s%N)
  printf '  %-34s %8d ms  peak %7.0f MiB  exit %d\n' "$label" "$(( (end - start) / 1000000 ))" \
    "$(echo "$peak / 1024" | bc -l)" "$status"
}

for limit in "" 1024; do
  rm -f "$data"/in/*.pdf
  if [ -z "$limit" ]; then label="quillet-cli (default limit)"; else label="quillet-cli (limit $limit MiB)"; fi
  run "$label" quillet-office env TMPDIR="$data/tmp" ${limit:+QUILLET_OFFICE_MEMORY_MB=$limit} \
    "$cli" "$data/in/small.docx" "$data/in/table.docx"
  grep -o 'table.docx.*' "$data/out.txt" | sed 's/^/    /'
  printf '    small.pdf: %s; helpers left: %d; temporary folder entries left: %d\n' \
    "$([ -f "$data/in/small.pdf" ] && echo written || echo missing)" \
    "$(pgrep -x quillet-office | wc -l)" "$(find "$data/tmp" -mindepth 1 | wc -l)"
done

if command -v soffice >/dev/null; then
  mkdir -p "$data/soffice" "$data/profile"
  run "soffice --convert-to pdf (60 s)" soffice.bin timeout -s KILL 60 soffice \
    "-env:UserInstallation=file://$data/profile" --headless --convert-to pdf --outdir "$data/soffice" \
    "$data/in/table.docx"
fi
