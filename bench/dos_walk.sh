#!/usr/bin/env bash
# Times the PC's directory walk against the host's own tools on a synthetic
# drive of about 3,000 directories and 30,000 files, or on a tree given:
#   walk   dos_walk walk (find first/next as the tree reader asks: the
#          subdirectories and the files' sizes, totals per directory)  vs du -s
#   count  dos_walk count (directory names only, as the capacity count asks)
#                                                                   vs find -type d
# Every figure through bench/pair_run (bench/lib/pair.sh): the contenders in
# turns, round after round, each ratio taken within a round, with its spread
# and the harness's own cost; quiet, busy (one spinning process per core,
# started by the benchmark), on two cores and cold (caches dropped; root
# only).
#
#   bench/dos_walk.sh [build-dir] [rounds] [tree] [modes]
#     tree:  walk that folder (e.g. /usr) instead of the synthetic drive
#     modes: any of "quiet busy 2core cold" (all by default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-9}"
tree="${3:-}"
export PAIR_MODES="${4:-${PAIR_MODES:-}}"
walk="$build/bench/dos_walk"
[ -x "$walk" ] || { echo "no $walk: build the dos_walk target first" >&2; exit 1; }
source "$here/lib/pair.sh"
pair_init "$build"
if [ -n "$tree" ]; then
  drive="$tree"
else
drive="$(mktemp -d -t kvn-walk-XXXXXX)"
trap 'rm -rf "$drive"' EXIT

# 15 x 14 x 14 directories (3,165 with the middle levels), ten files in each
# leaf and three in each middle one, sizes spread over a few kilobytes.
make_files() {
  local dir="$1" count="$2" i
  for ((i = 0; i < count; i++)); do
    printf '%*s' $(((i * 397 + ${#dir} * 31) % 4096)) '' >"$dir/file$i.dat"
  done
}
for ((a = 0; a < 15; a++)); do
  top="$drive/Top Level $a"
  mkdir -p "$top"
  make_files "$top" 3
  for ((b = 0; b < 14; b++)); do
    mid="$top/mid$b"
    mkdir -p "$mid"
    make_files "$mid" 3
    for ((c = 0; c < 14; c++)); do
      mkdir -p "$mid/leaf$c"
      make_files "$mid/leaf$c" 10
    done
  done
done
fi
dirs=$(find "$drive" -type d | wc -l)
files=$(find "$drive" -type f | wc -l)
echo "drive: $dirs directories, $files files; the PC counts $("$walk" count "$drive")"
sleep 3  # let the directories settle so the PC may keep its name mappings

for mode in $(pair_modes); do
  # The cold rounds are fewer: each drops the whole machine's caches.
  n=$rounds
  [ "$mode" = cold ] && n=$(((rounds + 1) / 2))
  pair "$mode" --rounds "$n" \
    --case "du -s" du -s "$drive" \
    --case walk "$walk" walk "$drive" \
    --case "find -type d" find "$drive" -type d \
    --case count --vs "find -type d" "$walk" count "$drive"
done
echo "goals: walk at most 0.8 of du -s warm, 1.0 on two cores, 0.7 cold; count at most 1.0 of find -type d"
