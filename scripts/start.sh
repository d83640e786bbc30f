#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -x build/src/app/quillet ]; then
  exec build/src/app/quillet "$@"
fi
exec build/src/cli/quillet-cli --help
