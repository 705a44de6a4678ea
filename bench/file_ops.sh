#!/usr/bin/env bash
# Times the file manager's copy and move against cp and mv on the same data,
# in one run, round after round:
#   (a) one file of 1 GiB copied            vs cp --preserve=timestamps
#   (b) 10,000 small files in 10 directories vs cp -r --preserve=timestamps
#   (c) the same 10,000 files moved within the drive vs mv
# Our copies keep the date and time, so cp is asked to keep them as well.
# Whole-process times, medians; prints the ratios and the machine's load.
#
#   bench/file_ops.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-3}"
ops="$build/bench/file_ops"
[ -x "$ops" ] || { echo "no $ops: build the file_ops target first" >&2; exit 1; }

drive="$(mktemp -d -t kvn-ops-XXXXXX)"
trap 'rm -rf "$drive"' EXIT
mkdir -p "$drive/BIG" "$drive/SMALL"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$drive/BIG/BIG.DAT"
for ((d = 0; d < 10; d++)); do
  mkdir -p "$drive/SMALL/D$d"
  for ((f = 0; f < 1000; f++)); do
    head -c $(((f * 397 + d * 31) % 4096 + 1)) /dev/zero >"$drive/SMALL/D$d/F$f.DAT"
  done
done
echo "data: 1 GiB file; $(find "$drive/SMALL" -type f | wc -l) small files"

now() { date +%s%N; }
# Between the contenders: the outputs gone, and the small files' folders read
# again, so that each contender finds the host's caches alike after the big
# copies.
clean() {
  rm -rf "$drive/out" "$drive/cpout" "$drive/OUT" "$drive/CPOUT"
  sync
  local dir
  for dir in "$drive/SMALL" "$drive/moved"; do
    if [ -d "$dir" ]; then find "$dir" -type f -exec cat {} + >/dev/null; fi
  done
}
move_back() {  # mv's turn: the files the program moved go back, file by file as mv does
  for ((d = 0; d < 10; d++)); do mv "$drive/moved/d$d/"* "$drive/SMALL/D$d/"; done
  rm -rf "$drive/moved"
}
declare -A took
record() { took[$1]+="$2 "; }
timed() {
  local name="$1"; shift
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  record "$name" $(((end - start) / 1000))
}
for ((i = 0; i < runs; i++)); do
  clean
  timed bigkvn "$ops" copy "$drive" 'C:\BIG' 'C:\OUT'
  clean
  timed bigcp cp --preserve=timestamps -r "$drive/BIG" "$drive/cpout"
  clean
  timed treekvn "$ops" copy "$drive" 'C:\SMALL' 'C:\OUT'
  clean
  timed treecp cp --preserve=timestamps -r "$drive/SMALL" "$drive/cpout"
  clean
  timed movekvn "$ops" move "$drive" 'C:\SMALL' 'C:\MOVED'
  clean
  timed movemv move_back
done
clean
median() { printf '%s\n' ${took[$1]} | sort -n | sed -n "$(((runs + 1) / 2))p"; }
ms() { awk -v t="$1" 'BEGIN { printf "%8.1f", t / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for pair in "bigkvn bigcp copy-1GiB cp" "treekvn treecp copy-tree cp-r" "movekvn movemv move-tree mv"; do
  set -- $pair
  a=$(median "$1"); b=$(median "$2")
  printf '%-10s file_ops %s ms   %-5s %s ms   ratio %s (goal <= 1.2)\n' "$3" "$(ms "$a")" "$4" "$(ms "$b")" "$(ratio "$a" "$b")"
done
