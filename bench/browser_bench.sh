#!/usr/bin/env bash
# Opening a 1 GB text file and showing its end: the file browser (started at
# its end, as `less +G` is) against `less +G`, both in the same
# pseudo-terminal (a tmux pane of 80 x 25), timed from start until the
# file's last line is on the screen; then one key, End, in an open view:
# from the start of the file to its last line. Medians of several runs.
#
#   bench/browser_bench.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-7}"
build="$(cd "$build" && pwd)"
view="$build/bench/browse_view"
[ -x "$view" ] || { echo "no $view: build the bench first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
command -v less >/dev/null || { echo "less is needed" >&2; exit 1; }

work="$(mktemp -d -t kvn-browse-XXXXXX)"
sock="kvn-browse-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

echo "writing a 1 GB text file..."
# yes ends on the broken pipe, as it should.
{ yes "a line of text as a log file has it, with some words and numbers 12345" || true; } |
  head -c $((1 << 30)) >"$work/big.txt"
printf 'THE LAST LINE\n' >>"$work/big.txt"

now_ns() { date +%s%N; }
last_shown() { [[ "$1" == *"THE LAST LINE"* ]]; }

# Starts `command` in a fresh pane, optionally sends keys once it shows
# `first`, and prints the milliseconds until the last line is on screen.
time_to_end() {
  local first="$1" keys="$2"; shift 2
  tmux -L "$sock" kill-server 2>/dev/null || true
  local start; start=$(now_ns)
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$work" "$*"
  local screen sent=0
  while :; do
    screen=$(tmux -L "$sock" capture-pane -p 2>/dev/null || true)
    if [ -n "$keys" ] && [ "$sent" = 0 ] && [[ "$screen" == *"$first"* ]]; then
      start=$(now_ns)
      tmux -L "$sock" send-keys "$keys"
      sent=1
      continue
    fi
    if { [ -z "$keys" ] || [ "$sent" = 1 ]; } && last_shown "$screen"; then break; fi
    if (( ($(now_ns) - start) > 60000000000 )); then echo "timed out" >&2; break; fi
  done
  local end; end=$(now_ns)
  tmux -L "$sock" kill-server 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

ours="env 'DOSDRIVES=C=$work' DOSMOUSE=0 DOSDISPLAY=vga TERM=tmux-256color '$view' 'C:\\BIG.TXT'"
peer="env TERM=tmux-256color LESS= LESSOPEN= less"
run_pair() {
  local name="$1" ofirst="$2" okeys="$3" ocmd="$4" pfirst="$5" pkeys="$6" pcmd="$7"
  time_to_end "$ofirst" "$okeys" "$ocmd" >/dev/null   # warm the caches alike
  time_to_end "$pfirst" "$pkeys" "$pcmd" >/dev/null
  local o=() p=() i
  for ((i = 0; i < runs; i++)); do
    o+=("$(time_to_end "$ofirst" "$okeys" "$ocmd")")
    p+=("$(time_to_end "$pfirst" "$pkeys" "$pcmd")")
  done
  local om pm
  om=$(printf '%s\n' "${o[@]}" | median)
  pm=$(printf '%s\n' "${p[@]}" | median)
  printf '%-34s browser %6s ms   less %6s ms   ratio browser/less %s\n' "$name" "$om" "$pm" "$(ratio "$om" "$pm")"
}

run_pair "open at the end (+G)" "" "" "$ours +G" "" "" "$peer +G big.txt"
run_pair "End in an open view" "a line of text" "End" "$ours" "a line of text" "G" "$peer big.txt"
