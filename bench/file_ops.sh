#!/usr/bin/env bash
# Times the file manager's copy and move against cp and mv on the same data,
# in one run, round after round:
#   (a) one file of 1 GiB copied            vs cp --preserve=timestamps
#   (b) 10,000 small files in 10 directories vs cp -r --preserve=timestamps
#   (c) the same 10,000 files copied over the copies (b) made, vs cp over them
#   (d) the same 10,000 files moved within the drive vs mv
#   (e) the 10,000 files moved from a RAM disk (/dev/shm) onto this disk,
#       another host file system, vs mv
# Our copies keep the date and time, so cp is asked to keep them as well.
# The destination folders are made as the program makes them: under the
# names as typed (OUT, MOVED), which the files keep theirs in.
# A copy over an old file and a move between file systems sync what they
# wrote before the old file or the source goes; (c) and (e) run a second
# time with those syncs turned into no-ops (an LD_PRELOAD shim, when a C
# compiler is there) to show what the syncs cost. Whole-process times,
# medians; prints the ratios and the machine's load.
#
#   bench/file_ops.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-3}"
ops="$build/bench/file_ops"
[ -x "$ops" ] || { echo "no $ops: build the file_ops target first" >&2; exit 1; }

drive="$(mktemp -d -t kvn-ops-XXXXXX)"
ram=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then ram="$(mktemp -d -p /dev/shm kvn-ops-XXXXXX)"; fi
trap 'rm -rf "$drive"; [ -z "$ram" ] || rm -rf "$ram"' EXIT
mkdir -p "$drive/BIG" "$drive/SMALL"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$drive/BIG/BIG.DAT"
for ((d = 0; d < 10; d++)); do
  mkdir -p "$drive/SMALL/D$d"
  for ((f = 0; f < 1000; f++)); do
    head -c $(((f * 397 + d * 31) % 4096 + 1)) /dev/zero >"$drive/SMALL/D$d/F$f.DAT"
  done
done
echo "data: 1 GiB file; $(find "$drive/SMALL" -type f | wc -l) small files"

nosync=()
if command -v cc >/dev/null 2>&1; then
  printf '%s\n' 'int fsync(int fd) { (void)fd; return 0; }' 'int fdatasync(int fd) { (void)fd; return 0; }' \
    'int syncfs(int fd) { (void)fd; return 0; }' >"$drive/nosync.c"
  if cc -shared -fPIC -o "$drive/nosync.so" "$drive/nosync.c" 2>/dev/null; then nosync=(env "LD_PRELOAD=$drive/nosync.so"); fi
fi

now() { date +%s%N; }
# Between the contenders: the outputs gone, and the small files' folders read
# again, so that each contender finds the host's caches alike after the big
# copies.
clean() {
  rm -rf "$drive/out" "$drive/cpout" "$drive/OUT" "$drive/CPOUT"
  sync
  local dir
  for dir in "$drive/SMALL" "$drive/MOVED"; do
    if [ -d "$dir" ]; then find "$dir" -type f -exec cat {} + >/dev/null; fi
  done
}
move_back() {  # mv's turn: the files the program moved go back, file by file as mv does
  for ((d = 0; d < 10; d++)); do mv "$drive/MOVED/D$d/"* "$drive/SMALL/D$d/"; done
  rm -rf "$drive/MOVED"
}
to_ram() {  # the files onto the RAM disk, untimed, for a move back from there
  rm -rf "$ram/SMALL"
  cp -r --preserve=timestamps "$drive/SMALL" "$ram/SMALL"
  rm -rf "$drive/FROMRAM" "$drive/fromram"
  sync
}
mv_from_ram() {
  mkdir -p "$drive/fromram"
  for ((d = 0; d < 10; d++)); do mv "$ram/SMALL/D$d" "$drive/fromram/"; done
}
older() {  # the copies made older, so that a copy over them does not take them for the same files
  find "$1" -type f -exec touch -m -d '2001-02-03 04:05:06' {} +
  sync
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
  older "$drive/OUT"
  timed overkvn "$ops" copy "$drive" 'C:\SMALL' 'C:\OUT'
  if [ ${#nosync[@]} -gt 0 ]; then
    older "$drive/OUT"
    timed overnosync "${nosync[@]}" "$ops" copy "$drive" 'C:\SMALL' 'C:\OUT'
  fi
  clean
  timed treecp cp --preserve=timestamps -r "$drive/SMALL" "$drive/cpout"
  older "$drive/cpout"
  timed overcp cp --preserve=timestamps -r "$drive/SMALL/." "$drive/cpout"
  clean
  timed movekvn "$ops" move "$drive" 'C:\SMALL' 'C:\MOVED'
  clean
  timed movemv move_back
  if [ -n "$ram" ]; then
    to_ram
    timed fskvn "$ops" move "$ram" 'C:\SMALL' 'D:\FROMRAM' "$drive"
    if [ ${#nosync[@]} -gt 0 ]; then
      to_ram
      timed fsnosync "${nosync[@]}" "$ops" move "$ram" 'C:\SMALL' 'D:\FROMRAM' "$drive"
    fi
    to_ram
    timed fsmv mv_from_ram
    rm -rf "$drive/FROMRAM" "$drive/fromram"
  fi
done
clean
median() { printf '%s\n' ${took[$1]} | sort -n | sed -n "$(((runs + 1) / 2))p"; }
ms() { awk -v t="$1" 'BEGIN { printf "%8.1f", t / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
pairs=("bigkvn bigcp copy-1GiB cp" "treekvn treecp copy-tree cp-r" "overkvn overcp copy-over cp-r"
       "movekvn movemv move-tree mv")
[ -z "$ram" ] || pairs+=("fskvn fsmv move-fs mv")
for pair in "${pairs[@]}"; do
  set -- $pair
  a=$(median "$1"); b=$(median "$2")
  printf '%-10s file_ops %s ms   %-5s %s ms   ratio %s (goal <= 1.2)\n' "$3" "$(ms "$a")" "$4" "$(ms "$b")" "$(ratio "$a" "$b")"
done
if [ ${#nosync[@]} -gt 0 ]; then
  for pair in "overkvn overnosync copy-over" "fskvn fsnosync move-fs"; do
    set -- $pair
    [ -n "${took[$1]:-}" ] && [ -n "${took[$2]:-}" ] || continue
    a=$(median "$1"); b=$(median "$2")
    printf '%-10s with syncs %s ms   without %s ms   the syncs: %s ms\n' "$3" "$(ms "$a")" "$(ms "$b")" "$(ms $((a - b)))"
  done
fi
