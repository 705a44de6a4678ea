#!/usr/bin/env bash
# Times the distribution's PKZIP.EXE and PKUNZIP.EXE against the host's zip
# and unzip on the same 100 MB tree, in one run, round after round: packing
# the tree with its directories (default deflate level of both), and
# unpacking it into an empty directory. LHARC.EXE packing and unpacking are
# timed beside them, with no host contender (the host's lhasa only reads).
# Whole-process times, medians; prints the ratios.
#
#   bench/archivers_bench.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-3}"
dist="$(cd "$build/dist" 2>/dev/null && pwd)" || { echo "no $build/dist: build first" >&2; exit 1; }
for p in PKZIP.EXE PKUNZIP.EXE LHARC.EXE; do
  [ -x "$dist/$p" ] || { echo "no $dist/$p: build first" >&2; exit 1; }
done
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "zip and unzip are needed" >&2; exit 1; }

drive="$(mktemp -d -t kvn-arc-XXXXXX)"
trap 'rm -rf "$drive"' EXIT
# 100 MB: text that packs, random bytes that do not, in 20 directories.
mkdir -p "$drive/tree"
seq 1 2000000 | sed 's/$/ a line of the text files of the tree/' >"$drive/seed.txt"
for ((d = 0; d < 20; d++)); do
  mkdir -p "$drive/tree/d$d"
  for ((f = 0; f < 10; f++)); do
    head -c $((300 * 1024)) /dev/urandom >"$drive/tree/d$d/r$f.bin"
    tail -c +$((d * 100000 + f * 7000 + 1)) "$drive/seed.txt" | head -c $((200 * 1024)) >"$drive/tree/d$d/t$f.txt" || true
  done
done
rm "$drive/seed.txt"
echo "data: $(du -sm "$drive/tree" | cut -f1) MB in $(find "$drive/tree" -type f | wc -l) files"

export DOSDRIVES="C=$drive"
now() { date +%s%N; }
time_ms() {  # command...
  local t0 t1
  t0=$(now)
  "$@" >/dev/null </dev/null
  t1=$(now)
  echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A times
for ((r = 0; r < runs; r++)); do
  rm -rf "$drive/ours.zip" "$drive/host.zip" "$drive/ours.lzh" "$drive/o" "$drive/h" "$drive/l"
  mkdir -p "$drive/o" "$drive/h" "$drive/l"
  sync
  times[zip_ours]+="$(cd "$drive/tree" && time_ms "$dist/PKZIP.EXE" -a -r -p 'C:\OURS.ZIP' 'C:\TREE\*.*') "
  times[zip_host]+="$(cd "$drive/tree" && time_ms zip -qr "$drive/host.zip" .) "
  times[unzip_ours]+="$(time_ms "$dist/PKUNZIP.EXE" -d 'C:\OURS.ZIP' 'C:\O\') "
  times[unzip_host]+="$(time_ms unzip -q "$drive/host.zip" -d "$drive/h") "
  times[lzh_pack]+="$(time_ms "$dist/LHARC.EXE" a /r /x 'C:\OURS.LZH' 'C:\TREE\*.*') "
  times[lzh_unpack]+="$(time_ms "$dist/LHARC.EXE" x 'C:\OURS.LZH' 'C:\L\') "
  cmp -s "$drive/o/d7/t3.txt" "$drive/tree/d7/t3.txt" && cmp -s "$drive/l/d7/r3.bin" "$drive/tree/d7/r3.bin" ||
    { echo "an unpacked file differs" >&2; exit 1; }
done
m() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
zo=$(m zip_ours) zh=$(m zip_host) uo=$(m unzip_ours) uh=$(m unzip_host)
echo "pack:   PKZIP ${zo} ms, zip ${zh} ms: $(ratio "$zo" "$zh") x"
echo "unpack: PKUNZIP ${uo} ms, unzip ${uh} ms: $(ratio "$uo" "$uh") x"
echo "sizes:  PKZIP $(stat -c %s "$drive/ours.zip"), zip $(stat -c %s "$drive/host.zip"), LHARC $(stat -c %s "$drive/ours.lzh") bytes"
echo "LHARC:  pack $(m lzh_pack) ms, unpack $(m lzh_unpack) ms"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
