#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz/ and runs each in turn.
#   tests/fuzz/run.sh [--keep] [seconds each, default 60] [name...]
# (names: the folders of tests/fuzz/corpus). New inputs the fuzzers find are
# kept in build-fuzz/corpus/NAME; with --keep, those that reach code the
# checked-in corpus does not are added to it afterwards. An input that breaks
# something is saved in build-fuzz/crashes/NAME/ and the run fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
keep=0
if [ "${1:-}" = "--keep" ]; then
  keep=1
  shift
fi
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [--keep] [seconds] [name...]" >&2; exit 2 ;; esac
"$top/scripts/setup.sh" --fuzz
build="${KVN_FUZZ_BUILD_DIR:-$top/build-fuzz}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKVN_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzzers

# The targets that work on files make them under a folder of the build's
# own, where a run that breaks leaves them.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in "$top"/tests/fuzz/corpus/*/; do names+=("$(basename "$d")"); done
fi
failed=()
for name in "${names[@]}"; do
  program="$build/fuzz/fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "$name: no such fuzzer" >&2
    failed+=("$name")
    continue
  fi
  work="$build/corpus/$name"
  crashes="$build/crashes/$name"
  log="$build/logs/$name.log"
  mkdir -p "$work" "$crashes" "$(dirname "$log")"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$work" "$top/tests/fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: clean, ${runs:-?} runs in ${seconds} s, corpus $(ls "$work" | wc -l) inputs"
    if ((keep)); then
      # Edges only (no hit counts, no comparisons), so that the checked-in
      # corpus grows by the inputs that reach new code and stays small.
      before=$(ls "$top/tests/fuzz/corpus/$name" | wc -l)
      "$program" -merge=1 -use_counters=0 -use_cmp=0 "$top/tests/fuzz/corpus/$name" "$work" \
        >>"$log" 2>&1
      echo "$name: $(($(ls "$top/tests/fuzz/corpus/$name" | wc -l) - before)) inputs added to tests/fuzz/corpus/$name"
    fi
  else
    echo "$name: FAILED (log: $log)"
    tail -n 30 "$log"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
