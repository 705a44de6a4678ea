#!/usr/bin/env bash
# The real programs driven from outside with the kernel's own fault
# injection (strace -e inject=...), as the tests drive them from inside
# through the PC's host-call seam: a rename, a sync or a create fails with
# EIO or ENOSPC, or the process is killed (SIGKILL) right at the call. Each
# case runs on a scratch folder of its own and checks afterwards that the
# files are the old ones or the new ones whole, that only temporary files
# of the pattern (~kvxxxxx.$$$) are left and the next run there removes
# them, and that a failure is said in the words of its cause.
#
#   tests/strace_faults.sh [build-dir]
#
# PKZIP, PKUNZIP and LHARC run from the shell and through COMMAND.COM (the
# distribution folder on PATH);
# KVN.EXE runs in a tmux pane of its own and is typed at. Exit 0 when every
# case held, 1 when one did not, 77 when strace is missing or may not trace
# here (ptrace refused): nothing was tried.
set -uo pipefail
export LC_ALL=C
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)" || exit 1
dist="$build/dist"
for p in PKZIP.EXE PKUNZIP.EXE LHARC.EXE COMMAND.COM KVN.EXE KVN.OVR; do
  [ -e "$dist/$p" ] || { echo "no $dist/$p: build first" >&2; exit 1; }
done
if ! command -v strace >/dev/null 2>&1; then
  echo "strace is not installed: nothing tried (scripts/setup.sh installs it)"
  exit 77
fi
if ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "strace may not trace here (ptrace is not permitted): nothing tried"
  exit 77
fi
for t in unzip lhasa tmux; do
  command -v "$t" >/dev/null || { echo "$t is needed" >&2; exit 1; }
done

work="$(mktemp -d -t kvn-strace-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
case_dir=""
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# A fresh folder for a case: drive C: of the programs run in it.
fresh() {
  case_dir="$work/$1"
  mkdir -p "$case_dir"
  printf 'the first file\r\n' >"$case_dir/A.TXT"
  printf 'the second file\r\n' >"$case_dir/B.TXT"
  printf 'the user'"'"'s own\r\n' >"$case_dir/NOTES.TXT"
}
# Runs a program of the distribution on the case's folder under strace with
# the injection given; its output in $case_dir.out, its status in $status.
run() {
  local inject="$1"
  shift
  # strace ends as its program did (killed, too): the shell is to say
  # nothing of it.
  (cd "$case_dir" && DOSDRIVES="C=$case_dir" PATH="$dist:$PATH" \
     exec strace -f -qq -o /dev/null -e "inject=$inject" "$@") >"$case_dir.out" 2>&1 &
  wait $! 2>/dev/null
  status=$?
}
plain() {
  (cd "$case_dir" && DOSDRIVES="C=$case_dir" "$@") >>"$case_dir.out" 2>&1
}
temps() { (cd "$case_dir" && ls -A | grep -E '^~kv[0-9a-f]{5}\.\$\$\$$'); }
members() { unzip -Z1 "$case_dir/$1" 2>/dev/null | sort | tr '\n' ' '; }
said() { grep -qi "$1" "$case_dir.out"; }
same() { cmp -s "$1" "$2"; }

# An archive of A.TXT, and B.TXT added to it with one call failing or cut.
zip_update() {
  local name="$1" inject="$2" expect="$3" through="${4:-}"
  fresh "$name"
  plain "$dist/PKZIP.EXE" -a ARC.ZIP A.TXT
  cp "$case_dir/arc.zip" "$case_dir.old"
  if [ "$through" = command ]; then
    run "$inject" "$dist/COMMAND.COM" /C PKZIP -a ARC.ZIP B.TXT
  else
    run "$inject" "$dist/PKZIP.EXE" -a ARC.ZIP B.TXT
  fi
  same "$case_dir/arc.zip" "$case_dir.old" || fail "$name: the archive is not the old one"
  case "$expect" in
    killed) [ "$status" -ne 0 ] || fail "$name: not killed (status 0)" ;;
    *)
      [ "$status" -ne 0 ] || fail "$name: a failure ended with exit code 0"
      said "$expect" || fail "$name: not told \"$expect\": $(cat "$case_dir.out")"
      ;;
  esac
  # The next update there removes what the cut one left, and works.
  plain "$dist/PKZIP.EXE" -a ARC.ZIP B.TXT
  [ "$(members arc.zip)" = "A.TXT B.TXT " ] || fail "$name: the next update did not work: $(members arc.zip)"
  [ -z "$(temps)" ] || fail "$name: left after the next run: $(temps)"
  same "$case_dir/NOTES.TXT" <(printf 'the user'"'"'s own\r\n') || fail "$name: another file changed"
}

# A.TXT unpacked over an older A.TXT with one call failing or cut.
unzip_over() {
  local name="$1" inject="$2" expect="$3"
  fresh "$name"
  plain "$dist/PKZIP.EXE" -a ARC.ZIP A.TXT
  mkdir -p "$case_dir/OUT"
  printf 'an older A\r\n' >"$case_dir/OUT/A.TXT"
  run "$inject" "$dist/PKUNZIP.EXE" -o ARC.ZIP 'C:\OUT\'
  if ! same "$case_dir/OUT/A.TXT" <(printf 'an older A\r\n') && ! same "$case_dir/OUT/A.TXT" "$case_dir/A.TXT"; then
    fail "$name: OUT/A.TXT is neither the old file nor the member"
  fi
  [ -e "$case_dir/OUT/A.TXT" ] || fail "$name: OUT/A.TXT lost its name (case)"
  if [ "$expect" != killed ]; then
    [ "$status" -ne 0 ] || fail "$name: a failure ended with exit code 0"
    said "$expect" || fail "$name: not told \"$expect\": $(cat "$case_dir.out")"
    same "$case_dir/OUT/A.TXT" <(printf 'an older A\r\n') || fail "$name: replaced, yet told it failed"
  fi
  plain "$dist/PKUNZIP.EXE" -o ARC.ZIP 'C:\OUT\'
  same "$case_dir/OUT/A.TXT" "$case_dir/A.TXT" || fail "$name: the next unpack did not work"
  [ -z "$( (cd "$case_dir/OUT" && ls -A | grep '^~kv'))" ] || fail "$name: a temporary file is left in OUT"
}

# An LZH archive of A.TXT, B.TXT added with one call failing or cut.
lzh_update() {
  local name="$1" inject="$2" expect="$3"
  fresh "$name"
  plain "$dist/LHARC.EXE" a ARC.LZH A.TXT
  cp "$case_dir/arc.lzh" "$case_dir.old"
  run "$inject" "$dist/LHARC.EXE" a ARC.LZH B.TXT
  same "$case_dir/arc.lzh" "$case_dir.old" || fail "$name: the archive is not the old one"
  if [ "$expect" != killed ]; then
    [ "$status" -ne 0 ] || fail "$name: a failure ended with exit code 0"
    said "$expect" || fail "$name: not told \"$expect\": $(cat "$case_dir.out")"
  fi
  plain "$dist/LHARC.EXE" a ARC.LZH B.TXT
  (cd "$case_dir" && lhasa l arc.lzh 2>/dev/null | grep -qi 'b.txt') || fail "$name: the next update did not work"
  [ -z "$(temps)" ] || fail "$name: left after the next run: $(temps)"
}

# The switch that puts the new archive in place fails, or the program is
# killed there; the sync before it fails; the new archive cannot be made.
zip_update "pkzip-rename-eio" "renameat:error=EIO:when=1" "write fault"
zip_update "pkzip-rename-enospc" "renameat:error=ENOSPC:when=1" "disk full"
zip_update "pkzip-sync-eio" "fdatasync:error=EIO:when=1" "write fault"
zip_update "pkzip-rename-kill" "renameat:signal=KILL:when=1" killed
zip_update "pkzip-sync-kill" "fdatasync:signal=KILL:when=1" killed
zip_update "pkzip-through-command-com" "renameat:error=EIO:when=1" "write fault" command
unzip_over "pkunzip-rename-eio" "renameat:error=EIO:when=1" "write fault"
unzip_over "pkunzip-sync-enospc" "fdatasync:error=ENOSPC:when=1" "disk full"
unzip_over "pkunzip-rename-kill" "renameat:signal=KILL:when=1" killed
lzh_update "lharc-rename-eio" "renameat:error=EIO:when=1" "write fault"
lzh_update "lharc-sync-kill" "fdatasync:signal=KILL:when=1" killed

# KVN.EXE in a terminal: the editor's save of A.TXT, its sync failing or
# the program killed at the exchange that switches the files.
kvn_save() {
  local name="$1" inject="$2" expect="$3"
  fresh "$name"
  local prog="$work/$name.prog"
  mkdir -p "$prog"
  cp "$dist/KVN.EXE" "$dist/KVN.OVR" "$dist/COMMAND.COM" "$prog/"
  local sock="$work/$name.sock"
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$case_dir" \
    env -u LC_ALL LANG=C.UTF-8 TERM=xterm-256color DOSDRIVES="C=$case_dir" DOSMOUSE=0 \
    strace -f -qq -o /dev/null -e "inject=$inject" "$prog/KVN.EXE"
  screen() { tmux -S "$sock" capture-pane -p 2>/dev/null; }
  waitfor() {
    local i
    for ((i = 0; i < 200; i++)); do
      screen | grep -q "$1" && return 0
      sleep 0.05
    done
    return 1
  }
  keys() { tmux -S "$sock" send-keys "$@"; }
  if waitfor "Kestravolin"; then
    keys Enter
    waitfor "A       .TXT" || fail "$name: the file pane did not show A.TXT"
    local i
    for ((i = 0; i < 6; i++)); do
      screen | tail -n 1 | grep -q "A.TXT" && break
      keys Right
      sleep 0.1
    done
    keys F2
    waitfor "Insert" || fail "$name: the editor did not open"
    tmux -S "$sock" send-keys -l "new "
    sleep 0.2
    keys F2
    if [ "$expect" = killed ]; then
      for ((i = 0; i < 100; i++)); do
        tmux -S "$sock" list-panes -F '#{pane_dead}' 2>/dev/null | grep -q 1 && break
        screen | grep -q "Insert" || break
        sleep 0.05
      done
    else
      waitfor "$expect" || fail "$name: not told \"$expect\": $(screen | tail -n 3)"
    fi
  else
    fail "$name: the file manager did not start"
  fi
  tmux -S "$sock" kill-server 2>/dev/null
  # Old or new, whole, under its own name; nothing else but a temporary file.
  if ! same "$case_dir/A.TXT" <(printf 'the first file\r\n') &&
     ! same "$case_dir/A.TXT" <(printf 'new the first file\r\n'); then
    fail "$name: A.TXT is neither the old text nor the new one: $(cat "$case_dir/A.TXT")"
  fi
  same "$case_dir/A.TXT" <(printf 'the first file\r\n') || fail "$name: saved, yet told it was not (or not killed)"
  # Killed at the exchange, the new text waits under a temporary name.
  if [ "$expect" = killed ] && [ -z "$(temps)" ]; then fail "$name: no temporary file: not killed at the switch"; fi
  local extra
  extra="$( (cd "$case_dir" && ls -A | grep -vE '^(A\.TXT|B\.TXT|NOTES\.TXT|A\.BAK|~kv[0-9a-f]{5}\.\$\$\$)$'))"
  [ -z "$extra" ] || fail "$name: new files: $extra"
}
kvn_save "kvn-save-sync-eio" "fdatasync:error=EIO:when=1" "NOT SAVED: WRITE FAULT"
kvn_save "kvn-save-exchange-kill" "renameat2:signal=KILL:when=1" killed

if ((failures)); then
  echo "$failures case(s) did not hold"
  exit 1
fi
echo "every case held"
exit 0
