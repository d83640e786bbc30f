#!/usr/bin/env bash
# Renders the main window, with a few Chinese file names in its list, into
# docs/window.png (or the file given as $1), and beside it window-progress.png
# (a job in progress) and window-summary.png (a merge's summary box), using
# the offscreen platform. Where the Windows build can be made (mingw-w64 and
# Wine, scripts/install-deps.sh windows), the Windows window is drawn under
# Wine too, beside them: windows-window.png, windows-window-progress.png and
# windows-window-summary.png.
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

windows="${QUILLET_WINDOWS_BUILD_DIR:-build-windows}"
if command -v x86_64-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null && command -v xvfb-run >/dev/null; then
  if [ ! -f "$windows/build.ninja" ]; then
    cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$windows" --target test_win32_screenshot
  shots="$(realpath -m "$(dirname "$out")")"
  xvfb-run -a -s "-screen 0 1280x1024x24" env QUILLET_SCREENSHOT_DIR="Z:${shots//\//\\}" \
    bash scripts/wine-run.sh "$windows/wine-prefix" "$windows/tests/app/win32/test_win32_screenshot.exe"
  echo "written beside it: windows-window.png, windows-window-progress.png and windows-window-summary.png"
else
  echo "no mingw-w64 or Wine: the Windows window was not drawn (bash scripts/install-deps.sh windows)"
fi
