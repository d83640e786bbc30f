#!/usr/bin/env bash
# Installs what is missing, builds what the window needs (the window, the
# command-line program, the office helper and the image decoder module; the
# tests are built by scripts/test.sh), and starts Quillet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" --target quillet quillet-cli quillet-office quillet_image_qt
exec "$dir/src/app/quillet" "$@"
