#!/usr/bin/env bash
# Times the PC's directory walk against the host's own tools on a synthetic
# drive of about 3,000 directories and 30,000 files:
#   (a) dos_walk walk (find first/next, sizes added per directory) vs du -s
#   (b) dos_walk count (directories only)                          vs find -type d | wc -l
# Whole-process times, median of several rounds; prints both ratios and the
# load the machine was under.
#
#   bench/dos_walk.sh [build-dir] [runs] [tree] [cpus]
#     tree: walk that folder (e.g. /usr) instead of the synthetic drive
#     cpus: a CPU list for taskset (e.g. 0,1): every contender runs on those
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-7}"
tree="${3:-}"
cpus="${4:-}"
walk="$build/bench/dos_walk"
[ -x "$walk" ] || { echo "no $walk: build the dos_walk target first" >&2; exit 1; }
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")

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
echo "drive: $dirs directories, $files files"
sleep 3  # let the directories settle so the PC may keep its name mappings

now() { date +%s%N; }
count_find() { find "$drive" -type d | wc -l; }
# The contenders run in turns, round after round, so that a change in the
# load of a shared machine falls on all of them alike; medians in us.
names=(walk du count find)
run() {
  case "$1" in
    walk) "${pin[@]}" "$walk" walk "$drive" ;;
    du) "${pin[@]}" du -s "$drive" ;;
    count) "${pin[@]}" "$walk" count "$drive" ;;
    find) "${pin[@]}" find "$drive" -type d | wc -l ;;
  esac
}
declare -A took
for name in "${names[@]}"; do run "$name" >/dev/null; done  # warm the host's caches alike
for ((i = 0; i < runs; i++)); do
  for name in "${names[@]}"; do
    start=$(now)
    run "$name" >/dev/null
    end=$(now)
    took[$name]+="$(((end - start) / 1000)) "
  done
done
median() { printf '%s\n' ${took[$1]} | sort -n | sed -n "$(((runs + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

walk_us=$(median walk)
du_us=$(median du)
count_us=$(median count)
find_us=$(median find)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores${cpus:+, pinned to CPUs $cpus}"
echo "check: $("$walk" count "$drive") directories found by the PC, $dirs by find"
printf 'walk:  dos_walk %6.1f ms   du -s       %6.1f ms   ratio %s (goal <= 0.9 synthetic, 1.0 a real tree, 1.3 on 2 cores)\n' \
  "$(awk -v t="$walk_us" 'BEGIN{print t/1000}')" "$(awk -v t="$du_us" 'BEGIN{print t/1000}')" "$(ratio "$walk_us" "$du_us")"
printf 'count: dos_walk %6.1f ms   find -type d %6.1f ms   ratio %s (goal <= 1.2)\n' \
  "$(awk -v t="$count_us" 'BEGIN{print t/1000}')" "$(awk -v t="$find_us" 'BEGIN{print t/1000}')" "$(ratio "$count_us" "$find_us")"
