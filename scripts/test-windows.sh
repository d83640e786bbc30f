#!/usr/bin/env bash
# Installs the cross toolchain and Wine, cross-builds Quillet for Windows and
# runs its tests under Wine, in a Wine prefix of the build folder's own.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-windows}"
bash scripts/install-deps.sh windows
bash scripts/build-windows.sh "$dir"
status=0
# One X display for every test: the window tests need one, and Wine's
# desktop, once started, stays on the display it was started with.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
# Nothing of Wine's stays behind once the tests are done (each test's run
# removes its own copy of the prefix).
[ -d "$dir/wine-prefix" ] && WINEPREFIX="$(realpath "$dir/wine-prefix")" wineserver -k 2>/dev/null || true
exit "$status"
