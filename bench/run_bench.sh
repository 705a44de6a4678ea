#!/usr/bin/env bash
# How long running a program from the file manager takes, against sh -c:
#   bench/run_bench.sh [build directory] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-${KVN_BUILD_DIR:-$top/build}}"
cmake --build "$build" --target run_bench kvn_exe kvn_ovr >/dev/null
"$build/bench/run_bench" "$build/dist" "${2:-15}"
