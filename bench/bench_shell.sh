#!/usr/bin/env bash
# The window's speed and memory on the real app (run by hand, not in the tests):
#   bash bench/bench_shell.sh [BUILD_DIR]
# Goals: process start to first splash frame <= 300 ms, tab switch to next frame <= 30 ms,
# idle resident memory on the tabs <= 150 MB; then the language is switched back and forth with
# every tab built. Offscreen with the software renderer unless QT_QPA_PLATFORM says otherwise; the
# data folder holds one demo night analysed by the CLI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
bench="$build/bench/shell_bench"
cli="$build/src/cli/dormivox-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$cli" demo-night -o "$work/night.wav" --hours 1 --seed 7 --snoring-share 0.25 >/dev/null
"$cli" analyze "$work/night.wav" --data-dir "$work/data" >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
[ "$QT_QPA_PLATFORM" = offscreen ] && export QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"
for run in 1 2 3; do
  echo "run $run ($QT_QPA_PLATFORM${QT_QUICK_BACKEND:+, $QT_QUICK_BACKEND}):"
  DORMIVOX_BENCH_T0="$(date +%s%N)" "$bench" "$work/data" | sed 's/^/  /'
done
