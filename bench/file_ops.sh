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
# Then (f): mc's own copy of the 10,000 files, where mc is installed, by its
# keys on a pseudo-terminal of its own (bench/pty_screen): the source in the
# left panel and an empty destination in the right (mc -u -X SRC DST, a home
# of its own), + and * and Enter to select every entry, F5, Enter to
# confirm, timed from that Enter until the progress dialog has gone and the
# selection with it (the panels drawn again), then F10; the destination's
# file count checked after each run. Paired, round after round, with (b)'s
# copy and cp -r (bench/lib/pair.sh), each destination removed and the
# source read again before each run, untimed; beside them the driver's own
# cost, from a key to the screen of a program that only answers it.
# Then (g): the kernel's least for (b), by the way each copy takes its name
# (bench/switch_floor: a new file under its name as cp makes it, a
# temporary file renamed into place as ours are, the same by full paths,
# an unnamed file linked into place), paired with (b)'s copy and cp -r.
#
#   bench/file_ops.sh [build-dir] [runs] [parts]
#     parts: any of "host mc floor" (all by default): (a) to (e), (f), (g)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
runs="${2:-3}"
parts="${3:-host mc floor}"
want() { [[ " $parts " == *" $1 "* ]]; }
ops="$build/bench/file_ops"
[ -x "$ops" ] || { echo "no $ops: build the file_ops target first" >&2; exit 1; }

drive="$(mktemp -d -t kvn-ops-XXXXXX)"
ram=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then ram="$(mktemp -d -p /dev/shm kvn-ops-XXXXXX)"; fi
trap 'rm -rf "$drive"; [ -z "$ram" ] || rm -rf "$ram"' EXIT
mkdir -p "$drive/BIG" "$drive/SMALL"
if want host; then head -c $((1024 * 1024 * 1024)) /dev/urandom >"$drive/BIG/BIG.DAT"; fi
for ((d = 0; d < 10; d++)); do
  mkdir -p "$drive/SMALL/D$d"
  for ((f = 0; f < 1000; f++)); do
    head -c $(((f * 397 + d * 31) % 4096 + 1)) /dev/zero >"$drive/SMALL/D$d/F$f.DAT"
  done
done
small=$(find "$drive/SMALL" -type f | wc -l)
echo "data: $(if want host; then echo "1 GiB file; "; fi)$small small files"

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
  rm -rf "$drive/out" "$drive/cpout" "$drive/OUT" "$drive/CPOUT" "$drive/mcout" "$drive/floor"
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
if want host; then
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
fi

if want mc; then
  pty="$build/bench/pty_screen"
  source "$here/lib/pair.sh"
  if [ ! -x "$pty" ] || ! pair_init "$build"; then
    echo "note: no $pty or pair_run (the tree built with libvterm): mc's copy is left out"
  elif pair_have mc; then
    mkdir -p "$drive/mchome"
    cat >"$drive/mc_copy.sh" <<'EOF'
#!/usr/bin/env bash
# mc's copy of every entry of SRC into the empty DST by its keys; the
# destination's file count checked afterwards.
#   mc_copy.sh PTY_SCREEN HOME SRC DST FILES
set -euo pipefail
pty="$1" home="$2" src="$3" dst="$4" files="$5"
"$pty" --timeout 600000 --ready '25:Quit' --ready '0:Left' \
  --press + --wait '0:Select' --press '*' --press enter --wait '20: in ' \
  --press f5 --wait '0:with source mask' --mark --press enter \
  --wait '0:Abort' --gone '0:Abort' --gone '20: in ' --press f10 --exit -- \
  env HOME="$home" LC_ALL=C.UTF-8 TERM=xterm-256color mc -u -X "$src" "$dst"
got=$(find "$dst" -type f | wc -l)
[ "$got" = "$files" ] || { echo "mc copied $got files of $files" >&2; exit 1; }
EOF
    # Before each run, untimed: its destination gone (mc's made again,
    # empty, for its right panel), that removal on the disk, and the source
    # read again so that every contender finds the caches alike.
    fresh='sync && find SMALL -type f -exec cat {} + >/dev/null'
    echo "-- (f) copy of $small small files: mc's own copy (from the confirming Enter to the panels drawn again)"
    echo "   beside ours and cp -r (whole runs)"
    pair quiet --rounds "$runs" --peer "cp -r" \
      --case "cp -r" --in "$drive" --prep "rm -rf cpout && $fresh" cp --preserve=timestamps -r SMALL cpout \
      --case KVN --in "$drive" --vs "cp -r" --vs mc --prep "rm -rf OUT && $fresh" "$ops" copy "$drive" 'C:\SMALL' 'C:\OUT' \
      --case mc --metric opms --in "$drive" --prep "rm -rf mcout && mkdir mcout && $fresh" \
      bash "$drive/mc_copy.sh" "$pty" "$drive/mchome" "$drive/SMALL" "$drive/mcout" "$small" \
      --case "pty alone" --metric opms --vs "pty alone" "$pty" --ready 0:ready --mark --press enter --wait 0:done --exit -- \
      bash -c 'stty raw -echo; echo ready; read -rsn1; echo done'
    echo "pty alone: from a key to the screen of a program that only prints a line for it (the driver's own cost"
    echo "in mc's figure); the harness line, starting and reaping a process, is the cost in the whole runs"
    clean
  fi
fi

if want floor; then
  floor="$build/bench/switch_floor"
  source "$here/lib/pair.sh"
  if [ ! -x "$floor" ] || ! pair_init "$build"; then
    echo "note: no $floor or pair_run: the floor of the copy is left out"
  else
    fresh='sync && find SMALL -type f -exec cat {} + >/dev/null'
    echo "-- (g) copy of $small small files: the kernel's least, by the way each copy takes its name"
    pair quiet --rounds "$runs" --peer "cp -r" \
      --case "cp -r" --in "$drive" --prep "rm -rf cpout && $fresh" cp --preserve=timestamps -r SMALL cpout \
      --case KVN --in "$drive" --vs "cp -r" --vs rename --prep "rm -rf OUT && $fresh" "$ops" copy "$drive" 'C:\SMALL' 'C:\OUT' \
      --case direct --in "$drive" --prep "rm -rf floor && $fresh" "$floor" direct SMALL floor \
      --case rename --in "$drive" --vs "cp -r" --vs direct --prep "rm -rf floor && $fresh" "$floor" rename SMALL floor \
      --case rename-path --in "$drive" --vs "cp -r" --vs rename --prep "rm -rf floor && $fresh" \
      "$floor" rename-path SMALL floor \
      --case tmpfile --in "$drive" --vs "cp -r" --vs direct --prep "rm -rf floor && $fresh" "$floor" tmpfile SMALL floor
    echo "direct: made under its name (as cp); rename: a temporary file renamed into place (as ours), by the"
    echo "folder's descriptor; rename-path: the same by full paths; tmpfile: an unnamed file linked into place"
    clean
  fi
fi
