#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/, or into the folder
# KVN_BUILD_DIR names; KVN_SANITIZE=address or thread builds with sanitizers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="${KVN_BUILD_DIR:-$top/build}"
sanitize="${KVN_SANITIZE:-}"
configured=""
if [ -f "$build/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^KVN_SANITIZE:STRING=//p' "$build/CMakeCache.txt")
fi
if [ ! -f "$build/build.ninja" ] || [ "$configured" != "$sanitize" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_SANITIZE="$sanitize" >/dev/null
fi
cmake --build "$build" -- -k 0 "$@"
