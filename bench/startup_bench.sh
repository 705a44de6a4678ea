#!/usr/bin/env bash
# The first complete main screen and the bar moves, read straight off a
# pseudo-terminal of the program's own (bench/pty_screen: no terminal
# multiplexer between), against its peers in the same run:
#   mc             the first screen of a two-pane file manager (mc -u -X, a
#                  home of its own), where it is installed (scripts/setup.sh
#                  --bench); its rows are left out with a note otherwise
#   floor_screen   a curses program that lists its folder and paints a two-pane
#                  80 x 25 screen once (the least a full-screen start costs)
#   du -s + floor  for the starts that read a whole tree: the host's own walk
#                  of it and the floor's screen, added round by round
# Cases: a home of 250 directories with the program's default drives (C: the
# home, D: the root) and the usual PATH; a drive of 3,000 directories and
# 30,000 files with room for 3,000 in the tree; /usr with the shipped
# capacity. Every figure through bench/pair_run (bench/lib/pair.sh): in
# turns, round after round, each ratio taken within a round, with its spread,
# the peak memory of each and the harness's own cost; quiet, busy (one
# spinning process per core, started by the benchmark) and on two cores.
# Then the bytes a bar move sends in the tree pane once it scrolls, against
# the floor doing the same move with curses' own optimisation, and in the
# file pane within a page and once it scrolls, against the floor painting
# the very screens the program's moves left (floor_screen --replay of what
# pty_screen --record kept), so both send the same changes, each its own
# way, and against mc making the same moves in the same folder (its panel
# within its first page, and once it scrolls), round after round through
# bench/pair_run; beside them the bytes the pty driver itself adds, read
# off a program that sends nothing for a key. Everything runs in a UTF-8
# locale.
#
#   bench/startup_bench.sh [build-dir] [rounds] [modes]
#     modes: any of "quiet busy 2core" (all three by default); "moves" for
#     the bar moves alone
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-9}"
modes="${3:-${PAIR_MODES:-quiet busy 2core}}"
starts=1
if [ "$modes" = moves ]; then starts=0; fi
export PAIR_MODES="$modes"
dist="$build/dist"
pty="$build/bench/pty_screen"
floor="$build/bench/floor_screen"
for f in "$dist/KVN.EXE" "$dist/KVN.OVR" "$pty" "$floor"; do
  [ -e "$f" ] || { echo "no $f: build the tree first (pty_screen needs libvterm)" >&2; exit 1; }
done
source "$here/lib/pair.sh"
pair_init "$build"

work="$(mktemp -d -t kvn-startup-XXXXXX)"
trap 'rm -rf "$work"' EXIT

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
# the tree buffer's size (offset 137Ah of the configuration block) patched.
make_program() {
  local dir="$1" dirs="$2"
  mkdir -p "$dir"
  cp "$dist/KVN.EXE" "$dist/KVN.OVR" "$dist/COMMAND.COM" "$dir/"
  [ "$dirs" = shipped ] && return
  local at; at=$(grep -obUaP '\x08KESTRAVO' "$dir/KVN.EXE" | head -1 | cut -d: -f1)
  local bytes=$(((dirs + 1) * 19))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((bytes & 255)) $(((bytes >> 8) & 255)) 0 0)" |
    dd of="$dir/KVN.EXE" bs=1 seek=$((at + 0x137A)) conv=notrunc status=none
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

make_program "$work/shipped" shipped
mkdir -p "$work/mchome"
kvn=(env LC_ALL=C.UTF-8 DOSMOUSE=0 DOSDISPLAY=vga TERM=xterm-256color)
have_mc=0
pair_have mc && have_mc=1

# The cases of one start: its folder, then KVN's command. mc starts in the
# same folder, the floor too; the tree's own walk by du -s where one is given.
start_cases() {
  local dir="$1" tree="$2"
  shift 2
  CASES=()
  ((have_mc)) && CASES+=(--case mc --metric ms --in "$dir" "$pty" --ready '25:Quit' --ready '0:Left' --
    env HOME="$work/mchome" LC_ALL=C.UTF-8 TERM=xterm-256color mc -u -X)
  CASES+=(--case floor --metric ms --in "$dir" "$pty" --ready '1:floor' --ready '25:/' --
    env LC_ALL=C.UTF-8 TERM=xterm-256color "$floor")
  if [ -n "$tree" ]; then
    CASES+=(--case "du -s" du -s "$tree" --sum "du+floor" "du -s+floor")
    CASES+=(--case KVN --metric ms --vs "du+floor" --in "$dir" "$pty" --ready '1:ALT' --ready '25:C:\' -- "$@")
  else
    CASES+=(--case KVN --metric ms --in "$dir" "$pty" --ready '1:ALT' --ready '25:C:\' -- "$@")
  fi
  ((have_mc)) && CASES+=(--peer mc)
  return 0
}

if ((starts)); then
echo "building the drives..."
make_drive "$work/home" 10 24 2
make_drive "$work/d3000" 20 149 10
make_program "$work/p3000" 3000
for mode in $(pair_modes); do
  echo "-- first screen, 250-dir home, C: home D: / (the peer: mc, else the floor)"
  start_cases "$work/home" "" "${kvn[@]}" "HOME=$work/home" "PATH=$work/shipped:$PATH" "$work/shipped/KVN.EXE"
  pair "$mode" --rounds "$rounds" "${CASES[@]}"
  echo "-- first screen, 3,000 dirs / 30,000 files, room for 3,000 (KVN against du -s + floor; memory against mc's)"
  start_cases "$work/d3000" "$work/d3000" "${kvn[@]}" "DOSDRIVES=C=$work/d3000" "$work/p3000/KVN.EXE"
  pair "$mode" --rounds "$rounds" "${CASES[@]}"
  echo "-- first screen, /usr, shipped capacity"
  start_cases /usr "" "${kvn[@]}" "DOSDRIVES=C=/usr" "PATH=$work/shipped" "$work/shipped/KVN.EXE"
  pair "$mode" --rounds "$rounds" "${CASES[@]}"
done
echo "goals: the home's first screen at most 0.8 of mc's, and busy within 1.3 of the quiet ratio;"
echo "the 3,000-dir start's peak memory at most mc's"
fi

# A bar move once the pane scrolls: 60 directories of varied names, no
# subdirectories, in the tree pane and in the floor's left pane.
mkdir -p "$work/flat"
for ((i = 0; i < 60; i++)); do mkdir "$work/flat/$(printf 'n%03d%04x' $((i * 7919 % 1000)) $((i * 2654435761 % 65536)))"; done
moves=30
kb=$(cd "$work/flat" && "$pty" --ready '1:ALT' --ready '25:C:\' --keys down "$moves" --skip 20 --record "$work/tree.rec" -- \
  "${kvn[@]}" "DOSDRIVES=C=$work/flat" "PATH=$work/shipped" "$work/shipped/KVN.EXE" | sed -n 's/^keybytes=//p')
fb=$(cd "$work/flat" && "$pty" --ready '1:floor' --ready '25:/' --keys down "$moves" --skip 20 -- \
  env LC_ALL=C.UTF-8 TERM=xterm-256color "$floor" | sed -n 's/^keybytes=//p')
rb=$("$pty" --ready '1:ALT' --keys down "$moves" -- env LC_ALL=C.UTF-8 TERM=xterm-256color "$floor" --replay "$work/tree.rec" |
  sed -n 's/^keybytes=//p')
printf '%-44s KVN %7s B   floor %6s B   KVN/floor %s   (floor of the same screens %s B, %s)\n' \
  "a scrolled bar move in the tree, bytes sent" "$kb" "$fb" "$(ratio "$kb" "$fb")" "$rb" "$(ratio "$kb" "$rb")"

# The file pane: 200 files of varied names and sizes in the brief list; Tab
# to the pane, then moves within its first page, and moves once it scrolls.
mkdir -p "$work/files"
for ((i = 0; i < 200; i++)); do
  head -c $((i * 37)) /dev/zero >"$work/files/$(printf 'n%03d%04x.dat' $((i * 7919 % 1000)) $((i * 2654435761 % 65536)))"
done
# mc makes the same moves in its panel of the same folder (the left one,
# where it starts: no Tab), with its own settings (a home of its own). The
# floor replays the screens one run of ours left, recorded once, untimed
# (the program's screens are the same every run). "pty alone" is a program
# that sends nothing for a key: what the driver itself adds to a figure.
file_case() {
  local name="$1" skip="$2" count="$3" rec="$work/files-$2.rec"
  local moves=(--skip "$skip" --keys down "$count")
  local ours=("${kvn[@]}" "DOSDRIVES=C=$work/files" "PATH=$work/shipped" "$work/shipped/KVN.EXE")
  (cd "$work/files" && "$pty" --ready '1:ALT' --ready '25:C:\' --first tab "${moves[@]}" --record "$rec" -- "${ours[@]}") >/dev/null
  CASES=(--case KVN --metric keybytes --in "$work/files" --vs floor)
  ((have_mc)) && CASES+=(--vs mc)
  CASES+=("$pty" --ready '1:ALT' --ready '25:C:\' --first tab "${moves[@]}" -- "${ours[@]}")
  CASES+=(--case floor --metric keybytes --vs floor "$pty" --ready '1:ALT' --keys down "$count" --
    env LC_ALL=C.UTF-8 TERM=xterm-256color "$floor" --replay "$rec")
  ((have_mc)) && CASES+=(--case mc --metric keybytes --in "$work/files" --vs mc "$pty" --ready '25:Quit' --ready '0:Left'
    "${moves[@]}" -- env HOME="$work/mchome" LC_ALL=C.UTF-8 TERM=xterm-256color mc -u -X)
  CASES+=(--case "pty alone" --metric keybytes --vs "pty alone" "$pty" --ready '0:ready' "${moves[@]}" --
    bash -c 'stty raw -echo; echo ready; exec sleep 600')
  echo "-- $name: bytes a move, KVN against the floor of the same screens and mc"
  pair quiet --unit B --rounds "$rounds" "${CASES[@]}"
}
file_case "a bar move in the file pane's first page" 0 12
file_case "a scrolled bar move in the file pane" 20 30
echo "goal: a file-pane move no more bytes than mc's"
