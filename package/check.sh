#!/usr/bin/env bash
# Builds the Debian package and checks it: its control data, lintian (when
# installed), and a start of kvn from a throw-away root for a user with a
# fresh home directory (as root: the user kvnuser), in a tmux pane.
#
#   package/check.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
cmake --build "$build" --target package
deb="$build/kestravolin_1.0_amd64.deb"
dpkg-deb --info "$deb"
if command -v lintian >/dev/null; then
  out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  echo "$out"
  if echo "$out" | grep -q '^E:'; then
    echo "lintian: errors" >&2
    exit 1
  fi
else
  echo "lintian is not installed: skipped"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-package-XXXXXX")
sock="kvn-package-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
dpkg-deb -x "$deb" "$work/root"
mkdir "$work/home"
run="HOME=$work/home TERM=tmux-256color $work/root/usr/bin/kvn; echo KVN-EXIT=\$?; sleep 30"
if [ "$(id -u)" = 0 ]; then
  chown kvnuser "$work/home"
  tmux -L "$sock" new-session -d -x 80 -y 25 "su kvnuser -s /bin/sh -c '$run'"
else
  tmux -L "$sock" new-session -d -x 80 -y 25 "$run"
fi
screen() { tmux -L "$sock" capture-pane -p; }
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF "$1"; then return 0; fi
    sleep 0.1
  done
  echo "not on the screen: $1" >&2
  screen >&2
  return 1
}
wait_for "Kestravolin V1.00 - DOS File Manager"
test -x "$work/home/.local/share/kestravolin/KVN.EXE"
tmux -L "$sock" send-keys Escape
wait_for "QUIT Kestravolin ?"
tmux -L "$sock" send-keys y
wait_for "KVN-EXIT=0"
echo "package checked: kvn started for a new user and copied its program into the user's data folder"
