#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
start=$SECONDS
bash scripts/build.sh build
echo "build: $((SECONDS - start)) s"
start=$SECONDS
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=$?
echo "tests: $((SECONDS - start)) s"
exit "$status"
