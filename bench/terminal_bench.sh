#!/usr/bin/env bash
# Prints what the renderer sends to the terminal and how fast a key shows:
#   bench/terminal_bench.sh [build directory]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-${KVN_BUILD_DIR:-$top/build}}"
if ! cmake --build "$build" --target help 2>/dev/null | grep -q '^terminal_bench:'; then
  echo "terminal_bench needs Google Benchmark: install libbenchmark-dev (scripts/setup.sh) and configure the build again" >&2
  exit 1
fi
cmake --build "$build" --target terminal_bench >/dev/null
"$build/bench/terminal_bench" --benchmark_counters_tabular=true --benchmark_format=console
