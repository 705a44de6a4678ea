#!/usr/bin/env bash
# The tree configured afresh on a machine without Google Benchmark: the
# configuration goes through and says, in one line, what it leaves out.
set -u
top=${1:?the source tree}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-configure-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
if ! out=$(cmake -S "$top" -B "$work" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1); then
  echo "the configuration failed without Google Benchmark:"
  echo "$out"
  exit 1
fi
said=$(echo "$out" | grep -c "Google Benchmark not found")
if [ "$said" != 1 ]; then
  echo "the configuration said $said times that Google Benchmark is missing, not once:"
  echo "$out"
  exit 1
fi
if grep -q '^build bench/terminal_bench' "$work/build.ninja"; then
  echo "bench/terminal_bench is still to be built"
  exit 1
fi
exit 0
