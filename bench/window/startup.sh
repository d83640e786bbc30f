#!/usr/bin/env bash
# Time from process start to the main window's first expose, under Xvfb, with
# an empty settings file and with a restored list of 500 files.
#   bash bench/window/startup.sh [build-dir] [runs]
# Prints min / median / max in milliseconds for each case. Target: < 500 ms.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${QUILLET_BENCH_UNDER_X:-}" ]; then
  QUILLET_BENCH_UNDER_X=1 exec xvfb-run -a bash "$0" "$@"
fi
dir="${1:-build}"
runs="${2:-15}"
app="$(realpath "$dir/src/app/quillet")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/empty/OrvelData" "$work/full/OrvelData" "$work/files" "$work/runtime"
chmod 700 "$work/runtime"  # the runtime folder of the measured starts: each is the first instance
{
  echo "[Files]"
  echo "Count=500"
  for i in $(seq 1 500); do
    : > "$work/files/文件$i.pdf"
    echo "File$i=$work/files/文件$i.pdf"
  done
} > "$work/full/OrvelData/Quillet.ini"

measure() {  # $1 = config folder; prints one figure per run
  for _ in $(seq 1 "$runs"); do
    XDG_CONFIG_HOME="$1" XDG_RUNTIME_DIR="$work/runtime" QUILLET_STARTUP_PROBE=1 "$app" 2>&1 \
      | sed -n 's/.*window shown \([0-9.]*\) ms after process start.*/\1/p'
    # Closing saved the settings; put the 500-file list back for the next run.
    if [ -f "$1/OrvelData/Quillet.ini.keep" ]; then
      cp "$1/OrvelData/Quillet.ini.keep" "$1/OrvelData/Quillet.ini"
    fi
  done
}
cp "$work/full/OrvelData/Quillet.ini" "$work/full/OrvelData/Quillet.ini.keep"

summary() {  # reads figures, prints min / median / max
  sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "no figures"; exit 1}
    printf "min %.1f  median %.1f  max %.1f  (ms, %d runs)\n", v[1], v[int((NR+1)/2)], v[NR], NR}'
}

printf "empty settings:   "; measure "$work/empty" | summary
printf "500 files listed: "; measure "$work/full" | summary
