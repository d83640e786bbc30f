#!/usr/bin/env bash
# Cross-builds Quillet for 64-bit Windows with mingw-w64 into build-windows/
# (or the folder given as $1); further arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-windows}"
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir"
