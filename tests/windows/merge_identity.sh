#!/usr/bin/env bash
# quillet-cli.exe --merge, run under Wine, writes byte for byte the file that
# the Linux quillet-cli writes for the same inputs (the merger is the same
# code), and says the same in its summary but for the spelling of the paths.
#
# merge_identity.sh LINUX_CLI WINDOWS_CLI WINE_RUN WINE_PREFIX [CORPUS_DIR]
# Inputs: generated PDFs (one with large images, so that mapped inputs and
# copied file ranges are used), a name with Chinese characters, a JPEG and a
# PNG, and every file of the shared corpus when CORPUS_DIR is given and
# present.
# Exits 77 (skipped) when there is no Linux quillet-cli to compare with.
set -euo pipefail
linux_cli="$1" windows_cli="$2" wine_run="$3" prefix="$4" corpus="${5:-}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -x "$linux_cli" ]; then
  echo "skipped: no Linux quillet-cli at $linux_cli to compare with"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sets=(small)
mkdir -p "$work/small"
python3 "$here/../cli/fault_inputs.py" pdf "$work/small/a.pdf" 3 2
python3 "$here/../cli/fault_inputs.py" pdf "$work/small/报告 第二.pdf" 2 0
python3 "$here/../cli/fault_inputs.py" pdf "$work/small/c.pdf" 1 1
# A JPEG is embedded as it is, and an 8-bit RGB PNG keeps its own image data,
# so images give the same bytes on both systems too.
python3 "$here/../cli/fault_inputs.py" jpeg "$work/small/d.jpg" 1
python3 - "$work/small/e.png" <<'PNG'
import struct, sys, zlib
width, height = 64, 48
rows = b"".join(b"\0" + b"".join(bytes((x * 4 % 256, y * 5 % 256, (x + y) % 256)) for x in range(width))
                for y in range(height))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PNG
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
  sets+=(corpus)
  mkdir -p "$work/corpus"
  cp "$corpus"/*.pdf "$work/corpus/"
else
  echo "note: no shared corpus; generated inputs only"
fi

status=0
for set in "${sets[@]}"; do
  # Both write the same path in turn, so that the summaries name it alike.
  linux_rc=0 windows_rc=0
  "$linux_cli" --merge --output "$work/$set.pdf" "$work/$set" >"$work/$set-linux.txt" 2>/dev/null || linux_rc=$?
  [ -f "$work/$set.pdf" ] && mv "$work/$set.pdf" "$work/$set-linux.pdf"
  "$wine_run" "$prefix" "$windows_cli" --merge --output "Z:$work/$set.pdf" "Z:$work/$set" \
    >"$work/$set-windows.txt" 2>/dev/null || windows_rc=$?
  [ -f "$work/$set.pdf" ] && mv "$work/$set.pdf" "$work/$set-windows.pdf"
  if [ "$linux_rc" != "$windows_rc" ]; then
    echo "FAIL $set: exit status $linux_rc on Linux, $windows_rc on Windows"
    status=1
  fi
  # A merge with restricted encrypted inputs is encrypted under fresh random
  # keys, so what must be identical then is qpdf's decrypted copy (the trailer's
  # /ID, random too, left out).
  for side in linux windows; do
    if [ -f "$work/$set-$side.pdf" ] && tail -c 1024 "$work/$set-$side.pdf" | grep -aq '/Encrypt '; then
      qpdf --decrypt --static-id "$work/$set-$side.pdf" "$work/$set-$side.plain.pdf" >/dev/null 2>&1 || true
      python3 - "$work/$set-$side.plain.pdf" "$work/$set-$side.pdf" <<'ID'
import sys
data = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(data[: data.rfind(b"/ID [")])
ID
    fi
  done
  if ! cmp -s "$work/$set-linux.pdf" "$work/$set-windows.pdf"; then
    echo "FAIL $set: the merged files differ ($(stat -c %s "$work/$set-linux.pdf" 2>/dev/null || echo none)" \
      "and $(stat -c %s "$work/$set-windows.pdf" 2>/dev/null || echo none) bytes)"
    status=1
  fi
  # The Windows paths are Z:-prefixed and have backslashes where the program
  # joins names; everything else in the summary is the same text. A summary
  # is cut at 1023 characters, which the longer paths reach sooner, so the
  # lines are compared up to the line where the shorter one was cut.
  sed -e 's|Z:/|/|g' -e 's|\\|/|g' -e 's/\r$//' "$work/$set-windows.txt" >"$work/$set-windows.norm"
  lines=$(( $(wc -l <"$work/$set-linux.txt") < $(wc -l <"$work/$set-windows.norm") ?
            $(wc -l <"$work/$set-linux.txt") : $(wc -l <"$work/$set-windows.norm") ))
  cmp -s "$work/$set-linux.txt" "$work/$set-windows.norm" || lines=$((lines - 1))
  # A section of the summary can be cut too (its list of skipped files): a
  # line that one summary cut may be a prefix of the other's.
  if ! python3 - <(head -n "$lines" "$work/$set-linux.txt") <(head -n "$lines" "$work/$set-windows.norm") \
      >"$work/$set.diff" <<'CUT'
import sys
a = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
b = open(sys.argv[2], encoding="utf-8", errors="replace").read().split("\n")
bad = [(x, y) for x, y in zip(a, b) if not (x.startswith(y) or y.startswith(x))]
for x, y in bad[:20]:
    print("-" + x + "\n+" + y)
sys.exit(1 if bad or len(a) != len(b) else 0)
CUT
  then
    echo "FAIL $set: the summaries differ"
    head -40 "$work/$set.diff"
    status=1
  fi
  [ "$status" = 0 ] && echo "ok $set: $(stat -c %s "$work/$set-linux.pdf") bytes, identical; exit status $linux_rc"
done
exit "$status"
