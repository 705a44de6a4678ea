#!/usr/bin/env bash
# Time from start to the first complete main screen, the file manager against
# a peer (Debian's mc, installed here with apt-get when missing), both in the
# same pseudo-terminal (a tmux pane of 80 x 25) on the same folder:
#   (a) a drive of 250 directories
#   (b) a drive of 3,000 directories and 30,000 files
# and the directory capacity dialog's count against find -type d | wc -l on (b).
# Medians of several runs; prints the ratios.
#
#   bench/startup_bench.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-5}"
dist="$build/dist"
count="$build/bench/startup_count"
for f in "$dist/KVN.EXE" "$dist/KVN.OVR" "$count"; do
  [ -e "$f" ] || { echo "no $f: build KVN.EXE, KVN.OVR and startup_count first" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
if ! command -v mc >/dev/null; then
  echo "installing mc (the peer) with apt-get"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq mc >/dev/null
fi

work="$(mktemp -d -t kvn-startup-XXXXXX)"
sock="kvn-startup-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# tops x subs directories below the root (plus the tops), `files` in each.
make_drive() {
  local drive="$1" tops="$2" subs="$3" files="$4" t s f
  mkdir -p "$drive"
  for ((t = 0; t < tops; t++)); do
    local top; top=$(printf '%s/t%02d' "$drive" "$t")
    mkdir -p "$top"
    for ((s = 0; s < subs; s++)); do mkdir -p "$(printf '%s/s%03d' "$top" "$s")"; done
  done
  if ((files > 0)); then
    find "$drive" -mindepth 1 -type d | while read -r d; do
      for ((f = 0; f < files; f++)); do printf '%*s' $(((f * 397) % 2048)) '' >"$d/f$f.dat"; done
    done
  fi
}

# A copy of the program whose tree holds `dirs` directories and the root:
# TreeBufferBytes (offset 137Ah of the block) patched in the copy.
make_program() {
  local dir="$1" dirs="$2"
  mkdir -p "$dir"
  cp "$dist/KVN.EXE" "$dist/KVN.OVR" "$dir/"
  local at; at=$(grep -obUaP '\x08KESTRAVO' "$dir/KVN.EXE" | head -1 | cut -d: -f1)
  local bytes=$(((dirs + 1) * 19))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((bytes & 255)) $(((bytes >> 8) & 255)) 0 0)" |
    dd of="$dir/KVN.EXE" bs=1 seek=$((at + 0x137A)) conv=notrunc status=none
}

now_ns() { date +%s%N; }

# Starts `command` in a fresh 80 x 25 pane in `dir` and prints the
# milliseconds until `ready` (a function given the captured screen) holds.
time_to_screen() {
  local dir="$1" ready="$2"; shift 2
  tmux -L "$sock" kill-server 2>/dev/null || true
  local start; start=$(now_ns)
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$dir" "$*"
  local screen
  while :; do
    screen=$(tmux -L "$sock" capture-pane -p 2>/dev/null || true)
    if "$ready" "$screen"; then break; fi
    if (( ($(now_ns) - start) > 60000000000 )); then echo "timed out" >&2; break; fi
  done
  local end; end=$(now_ns)
  tmux -L "$sock" kill-server 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

# The main screen is complete when the info panel has painted row 1 and the
# tree's directory stands on the bottom row.
kvn_ready() {
  local first last
  first=$(sed -n 1p <<<"$1"); last=$(sed -n 25p <<<"$1")
  [[ "$first" == "▌ALT▐"* && "$last" == "C:\\"* ]]
}
# mc's panels are drawn when the first directory is listed and the key bar
# stands on the last row.
mc_ready() {
  local last; last=$(sed -n 25p <<<"$1")
  [[ "$1" == *"t00"* && "$last" == *"Quit"* ]]
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

mkdir -p "$work/home"
run_pair() {
  local name="$1" drive="$2" dirs="$3"
  local prog="$work/prog$dirs"
  make_program "$prog" "$dirs"
  local kvn="env 'DOSDRIVES=C=$drive' DOSMOUSE=0 DOSDISPLAY=vga TERM=tmux-256color '$prog/KVN.EXE'"
  local peer="env 'HOME=$work/home' TERM=tmux-256color mc -u"
  time_to_screen "$drive" kvn_ready "$kvn" >/dev/null   # warm the caches alike
  time_to_screen "$drive" mc_ready "$peer" >/dev/null
  local k=() m=() i
  for ((i = 0; i < runs; i++)); do
    k+=("$(time_to_screen "$drive" kvn_ready "$kvn")")
    m+=("$(time_to_screen "$drive" mc_ready "$peer")")
  done
  local km mm
  km=$(printf '%s\n' "${k[@]}" | median)
  mm=$(printf '%s\n' "${m[@]}" | median)
  printf '%-40s KVN %6s ms   mc %6s ms   ratio KVN/mc %s\n' "first screen, $name" "$km" "$mm" "$(ratio "$km" "$mm")"
}

echo "building the drives..."
make_drive "$work/d250" 10 24 2
make_drive "$work/d3000" 20 149 10
for d in d250 d3000; do
  echo "$d: $(find "$work/$d" -mindepth 1 -type d | wc -l) directories, $(find "$work/$d" -type f | wc -l) files"
done

run_pair "250 directories" "$work/d250" 250
run_pair "3,000 dirs / 30,000 files" "$work/d3000" 3000

# The capacity dialog's count against find, whole processes.
ms_of() {
  local start end; start=$(now_ns); "$@" >/dev/null; end=$(now_ns)
  echo $(((end - start) / 1000000))
}
count_find() { find "$1" -type d | wc -l; }
c=() f=()
"$count" "$work/d3000" >/dev/null; count_find "$work/d3000" >/dev/null
for ((i = 0; i < runs; i++)); do
  c+=("$(ms_of "$count" "$work/d3000")")
  f+=("$(ms_of count_find "$work/d3000")")
done
cm=$(printf '%s\n' "${c[@]}" | median)
fm=$(printf '%s\n' "${f[@]}" | median)
counted=$("$count" "$work/d3000")
found=$(($(count_find "$work/d3000") - 1))   # find counts the root as well
printf '%-40s count %6s ms   find %6s ms   ratio count/find %s   (%s and %s directories)\n' \
  "directory count, 3,000 dirs" "$cm" "$fm" "$(ratio "$cm" "$fm")" "$counted" "$found"
