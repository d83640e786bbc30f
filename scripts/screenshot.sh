#!/usr/bin/env bash
# Renders the main window, with a few Chinese file names in its list, into
# docs/window.png (or the file given as $1), and beside it window-progress.png
# (a job in progress) and window-summary.png (a merge's summary box), using
# the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/window.png}"
dir="${QUILLET_BUILD_DIR:-build}"
if [ ! -f "$dir/build.ninja" ] && [ ! -f "$dir/Makefile" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" --target window_screenshot
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen QUILLET_SCREENSHOT="$(realpath -m "$out")" "$dir/tests/app/window_screenshot" -silent
echo "written: $out and, beside it, window-progress.png and window-summary.png"
