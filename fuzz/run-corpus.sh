#!/usr/bin/env bash
# Builds the fuzz harness with clang and runs it once over every file of the
# shared corpus (and the seeds kept in fuzz/seeds/): a regression run that
# must end without a crash. Skips itself when clang or the corpus is missing.
#   bash fuzz/run-corpus.sh [extra libFuzzer flags, e.g. -max_total_time=300 to fuzz]
# QUILLET_FUZZ_BUILD names a clang tree configured with QUILLET_FUZZ=ON to
# build the harness in (CI reuses its sanitizer tree); default build-fuzz.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$root/../shared/corpus"
if ! command -v clang++ >/dev/null; then echo "fuzz: clang++ not found, skipped"; exit 0; fi
build="${QUILLET_FUZZ_BUILD:-build-fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ -f "$build/CMakeCache.txt" ] && grep -q '^QUILLET_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" --target fuzz_merge
else
  bash "$root/scripts/build.sh" "$build" -DQUILLET_CORE_ONLY=ON -DQUILLET_FUZZ=ON \
    -DQUILLET_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
inputs=() folders=()
[ -d "$corpus" ] && inputs+=("$corpus"/*.pdf) && folders+=("$corpus")
[ -d "$root/fuzz/seeds" ] && inputs+=("$root"/fuzz/seeds/*) && folders+=("$root/fuzz/seeds")
if [ ${#inputs[@]} -eq 0 ]; then echo "fuzz: no inputs (shared corpus absent), skipped"; exit 0; fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
if [ $# -gt 0 ]; then
  # Fuzzing takes corpus folders, not files. New inputs go to the first one,
  # a work folder of the build, never into the shared corpus.
  mkdir -p "$build/work"
  exec "$build/fuzz/fuzz_merge" -rss_limit_mb=4096 "$@" "$build/work" "${folders[@]}"
fi
"$build/fuzz/fuzz_merge" -rss_limit_mb=4096 "${inputs[@]}" > "$build/run.log" 2>&1 || {
  tail -40 "$build/run.log"; echo "fuzz: a corpus file crashed the harness"; exit 1; }
echo "fuzz: ${#inputs[@]} inputs ran without a crash"
