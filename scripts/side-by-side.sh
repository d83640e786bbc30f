#!/usr/bin/env bash
# Runs every test program of a build tree as several copies side by side,
# round after round, and reports each program's failures: a test that waits
# for time instead of events, or shares a port, socket, file or registry
# with its other copies, fails here.
#   bash scripts/side-by-side.sh [BUILD_DIR [COPIES [ROUNDS [CTEST_ARGS...]]]]
# BUILD_DIR defaults to build; COPIES to 8; ROUNDS to 10; CTEST_ARGS pick
# the tests as ctest does (-R window_, -LE fault). Each copy gets a
# temporary folder of its own. Windows
# trees (build-windows) run under Wine and need an X display (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}" copies="${2:-8}" rounds="${3:-10}"
shift $(( $# < 3 ? $# : 3 ))
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
work="$(mktemp -d "${TMPDIR:-/tmp}/side-by-side-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Each test's command line and working folder, as CTest would run it.
ctest --test-dir "$dir" "$@" --show-only=json-v1 > "$work/tests.json"
python3 - "$work/tests.json" "$work/list" <<'EOF'
import json, shlex, sys
tests = json.load(open(sys.argv[1]))["tests"]
with open(sys.argv[2], "w") as out:
    for t in tests:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        cwd = props.get("WORKING_DIRECTORY", ".")
        env = ["env"] + props.get("ENVIRONMENT", []) if props.get("ENVIRONMENT") else []
        out.write("\t".join([t["name"], cwd, shlex.join(env + t["command"])]) + "\n")
EOF

failed=0
while IFS=$'\t' read -r name cwd command; do
  bad=0
  start=$(date +%s)
  for round in $(seq "$rounds"); do
    pids=()
    for copy in $(seq "$copies"); do
      tmp="$work/$name-$round-$copy"
      mkdir -p "$tmp"
      (cd "$cwd" && TMPDIR="$tmp" exec bash -c "$command" >"$tmp.log" 2>&1) &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      status=0
      wait "${pids[$i]}" || status=$?
      # 77 is a test's own "skipped".
      if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        bad=$((bad + 1))
        echo "--- $name round $round copy $((i + 1)): exit $status"
        tail -n 30 "$work/$name-$round-$((i + 1)).log"
      fi
    done
    rm -rf "$work/$name-$round-"*
  done
  echo "$name: $((rounds * copies - bad))/$((rounds * copies)) passed ($(( $(date +%s) - start )) s)"
  [ "$bad" -eq 0 ] || failed=1
done < "$work/list"
exit "$failed"
