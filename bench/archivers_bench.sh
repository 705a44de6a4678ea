#!/usr/bin/env bash
# Times the distribution's archivers against the host's tools, paired: each
# round runs ours and the host's tool on the same input one after the other
# (in turns which goes first), and the figure is the median of the rounds'
# ratios with their spread (lowest to highest).
#
#   pack    PKZIP -a -r -p        against zip -qr     (a 100 MB tree: text that packs,
#   unpack  PKUNZIP               against unzip -q     random bytes that do not,
#           (both of the archive zip made)
#   LZH pack    LHARC a /r /x     against zip -qr      in 20 directories)
#   LZH unpack  LHARC x           against lhasa x
#   members PKUNZIP of 10,000 and of 100,000 empty members of one directory
#           against unzip -q, with the cost per member: it stays the same as
#           the count grows
#   small   PKUNZIP of 20,000 members of one byte in one directory
#
#   bench/archivers_bench.sh [build-dir] [rounds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-5}"
dist="$(cd "$build/dist" 2>/dev/null && pwd)" || { echo "no $build/dist: build first" >&2; exit 1; }
for p in PKZIP.EXE PKUNZIP.EXE LHARC.EXE; do
  [ -x "$dist/$p" ] || { echo "no $dist/$p: build first" >&2; exit 1; }
done
for t in zip unzip lhasa; do
  command -v "$t" >/dev/null || { echo "$t is needed" >&2; exit 1; }
done

drive="$(mktemp -d -t kvn-arc-XXXXXX)"
trap 'rm -rf "$drive"' EXIT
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
echo "tree: $(du -sm "$drive/tree" | cut -f1) MB in $(find "$drive/tree" -type f | wc -l) files"
# Empty members, all in one directory (where a cost per file that grows
# with the directory shows most), archived by the host's zip.
for n in 10000 100000; do
  mkdir -p "$drive/m$n"
  for ((k = 0; k < n / 1000; k++)); do
    (cd "$drive/m$n" && touch $(printf "f$k-%d " {0..999}))
  done
  (cd "$drive/m$n" && zip -qr "$drive/m$n.zip" .)
  rm -rf "$drive/m$n"
done
# Members of one byte: each is written under a temporary name and renamed.
mkdir -p "$drive/s"
for ((k = 0; k < 20; k++)); do
  for ((i = 0; i < 1000; i++)); do printf x >"$drive/s/f$k-$i"; done
done
(cd "$drive/s" && zip -qr "$drive/s.zip" .)
rm -rf "$drive/s"

export DOSDRIVES="C=$drive"
now() { date +%s%N; }
ms() {  # command...: its time in milliseconds
  local t0 t1
  t0=$(now)
  "$@" >/dev/null 2>&1 </dev/null
  t1=$(now)
  echo $(((t1 - t0) / 1000000))
}
declare -A ours host
pair() {  # name, round, then "ours-command" and "host-command" as strings
  local name="$1" round="$2" a="$3" b="$4" ta tb
  if ((round % 2 == 0)); then
    ta=$(eval "ms $a"); tb=$(eval "ms $b")
  else
    tb=$(eval "ms $b"); ta=$(eval "ms $a")
  fi
  ours[$name]+="$ta "
  host[$name]+="$tb "
}
fresh() { rm -rf "$@"; mkdir -p "$@"; }

for ((r = 0; r < rounds; r++)); do
  rm -f "$drive/ours.zip" "$drive/host.zip" "$drive/ours.lzh" "$drive/host2.zip"
  pair pack $r "$(printf '%q ' "$dist/PKZIP.EXE" -a -r -p 'C:\OURS.ZIP' 'C:\TREE\*.*')" \
       "$(printf '%q ' bash -c "cd '$drive/tree' && zip -qr '$drive/host.zip' .")"
  fresh "$drive/o" "$drive/h"
  pair unpack $r "$(printf '%q ' "$dist/PKUNZIP.EXE" -d 'C:\HOST.ZIP' 'C:\O\')" \
       "$(printf '%q ' unzip -q "$drive/host.zip" -d "$drive/h")"
  pair lzhpack $r "$(printf '%q ' "$dist/LHARC.EXE" a /r /x 'C:\OURS.LZH' 'C:\TREE\*.*')" \
       "$(printf '%q ' bash -c "cd '$drive/tree' && zip -qr '$drive/host2.zip' .")"
  fresh "$drive/l" "$drive/lh"
  pair lzhunpack $r "$(printf '%q ' "$dist/LHARC.EXE" x 'C:\OURS.LZH' 'C:\L\')" \
       "$(printf '%q ' bash -c "cd '$drive/lh' && lhasa xq '$drive/ours.lzh'")"
  cmp -s "$drive/o/d7/t3.txt" "$drive/tree/d7/t3.txt" && cmp -s "$drive/l/d7/r3.bin" "$drive/tree/d7/r3.bin" &&
    cmp -s "$drive/lh/d7/t3.txt" "$drive/tree/d7/t3.txt" || { echo "an unpacked file differs" >&2; exit 1; }
  for n in 10000 100000; do
    fresh "$drive/mo" "$drive/mh"
    pair "m$n" $r "$(printf '%q ' "$dist/PKUNZIP.EXE" -d "C:\\M$n.ZIP" 'C:\MO\')" \
         "$(printf '%q ' unzip -q "$drive/m$n.zip" -d "$drive/mh")"
    [ "$(find "$drive/mo" -type f | wc -l)" -eq "$n" ] || { echo "not every member of m$n arrived" >&2; exit 1; }
  done
  fresh "$drive/mo" "$drive/mh"
  pair small $r "$(printf '%q ' "$dist/PKUNZIP.EXE" -d 'C:\S.ZIP' 'C:\MO\')" \
       "$(printf '%q ' unzip -q "$drive/s.zip" -d "$drive/mh")"
done
rm -rf "$drive/mo" "$drive/mh" "$drive/o" "$drive/h" "$drive/l" "$drive/lh"

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# The median of the rounds' ratios, and their lowest and highest.
ratios() {
  paste <(tr ' ' '\n' <<<"${ours[$1]}" | grep .) <(tr ' ' '\n' <<<"${host[$1]}" | grep .) |
    awk '{printf "%.3f\n", $1 / ($2 > 0 ? $2 : 1)}' | sort -g |
    awk '{a[NR]=$1} END {printf "%.2fx (%.2f-%.2f)", a[int((NR+1)/2)], a[1], a[NR]}'
}
line() {  # name, ours' name, host's name
  printf '%-11s %-8s %7s ms  %-7s %7s ms  %s\n' "$1" "$2" "$(median <<<"${ours[$1]}")" "$3" \
    "$(median <<<"${host[$1]}")" "$(ratios "$1")"
}
echo "paired rounds: $rounds; median time of each, median ratio (lowest-highest)"
line pack PKZIP zip
line unpack PKUNZIP unzip
line lzhpack LHARC zip
line lzhunpack LHARC lhasa
line m10000 PKUNZIP unzip
line m100000 PKUNZIP unzip
line small PKUNZIP unzip
a=$(median <<<"${ours[m10000]}") b=$(median <<<"${ours[m100000]}")
awk -v a="$a" -v b="$b" 'BEGIN {printf "PKUNZIP per member: %.1f us at 10,000, %.1f us at 100,000\n", a / 10, b / 100}'
echo "sizes: PKZIP $(stat -c %s "$drive/ours.zip"), zip $(stat -c %s "$drive/host.zip"), LHARC $(stat -c %s "$drive/ours.lzh") bytes"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
