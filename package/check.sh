#!/usr/bin/env bash
# The Debian package, checked as Debian would take it and used as a user
# would: this build's package is made and lintian looks at it (no warning
# passes); the previous version is built from this tree with the version
# below this one; then, in a throw-away root with a dpkg database of its own
# (never this machine's), the previous version is installed, kvn started
# for a user with a fresh home folder and a setting changed, the package
# upgraded to this build, the setting found again under the new version,
# and the package purged.
#
#   package/check.sh [--built] [BUILD_DIR [PREVIOUS_BUILD_DIR]]
#
# --built: BUILD_DIR is built already (the test run's own build), so the
# package is made from it without a build of its own. PREVIOUS_BUILD_DIR keeps the previous version's build between runs;
# without it the build goes into the check's own temporary folder. Exit
# code 77: this machine cannot make the package (no dpkg-deb or
# dpkg-shlibdeps, and they cannot be installed here).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
built=
if [ "${1:-}" = --built ]; then
  built=yes
  shift
fi
build=$(cd "${1:-$top/build}" && pwd)
skip=77

say() { echo "package check: $*"; }
fail() {
  echo "package check: FAILED: $*" >&2
  exit 1
}

# The tools: dpkg-dev and lintian come from the project's set-up when this
# user may install them (in a test run the set-up before the first test
# has done that).
if [ -z "$built" ] && { ! command -v dpkg-shlibdeps >/dev/null || ! command -v lintian >/dev/null; }; then
  "$top/scripts/setup.sh" --package || true
fi
for tool in dpkg dpkg-deb dpkg-shlibdeps tmux; do
  if ! command -v "$tool" >/dev/null; then
    say "$tool is missing and cannot be installed here: skipped"
    exit $skip
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-package-XXXXXX")
# Each start of kvn has a tmux server of its own.
runs=0
sock() { echo "$work/tmux-$runs.socket"; }
cleanup() {
  local s
  for s in "$work"/tmux-*.socket; do
    [ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

version=$(sed -n 's/^KVN_VERSION:STRING=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no KVN_VERSION in $build/CMakeCache.txt"
major=${version%%.*} minor=${version#*.}
if [ "$((10#$minor))" -gt 0 ]; then
  previous=$major.$((10#$minor - 1))
elif [ "$major" -gt 0 ]; then
  previous=$((major - 1)).9
else
  fail "there is no version before $version"
fi
dos() { local m=${1#*.}; [ ${#m} -eq 1 ] && m=${m}0; echo "V${1%%.*}.$m"; }

say "making the package of version $version"
if [ -n "$built" ]; then
  deb=$("$top/package/make_deb.sh" "$build" "$version" "$top/package/control")
else
  deb=$(cmake --build "$build" --target package | tail -n 1)
  deb=${deb##* }
fi
[ -f "$deb" ] || fail "no package made: $deb"
dpkg-deb --info "$deb" >/dev/null
if grep -Eq '(postinst|postrm|preinst|prerm)$' <<<"$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)"; then
  fail "the package has maintainer scripts"
fi

# The programs as Debian builds them: relocations read-only and bound at
# start, checked string and memory calls, no .comment section.
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  name=${f#"$unpacked"}
  grep -q 'BIND_NOW' <<<"$(readelf -d "$f")" || fail "$name is not linked with -z now"
  grep -q GNU_RELRO <<<"$(readelf -lW "$f")" || fail "$name is not linked with -z relro"
  ! grep -q '\.comment' <<<"$(readelf -SW "$f")" || fail "$name has a .comment section"
  grep -q '_chk@' <<<"$(nm -D "$f")" || fail "$name calls no checked function (-D_FORTIFY_SOURCE=2)"
done < <(find "$unpacked" -type f -print0)

if command -v lintian >/dev/null; then
  # lintian leaves files of its own in the temporary folder.
  out=$(TMPDIR="$work" lintian --fail-on error,warning "$deb" 2>&1) || {
    echo "$out"
    fail "lintian warns"
  }
  out=$(echo "$out" | grep -v 'running with root privileges' || true)
  say "lintian: ${out:-no tags}"
else
  say "lintian is not installed and cannot be installed here: not run"
fi

prev_build=${2:-$work/previous}
say "building version $previous in $prev_build"
cmake -S "$top" -B "$prev_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_VERSION="$previous" >/dev/null
prev_deb=$(cmake --build "$prev_build" --target package | tail -n 1)
prev_deb=${prev_deb##* }
[ -f "$prev_deb" ] || fail "no package of version $previous: $prev_deb"

# The throw-away root: the packages this one depends on count as installed
# there with this machine's versions, so dpkg checks the dependencies.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/available"
for p in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g'); do
  dpkg-query -s "$p" >>"$root/var/lib/dpkg/status" || fail "$p, which the package needs, is not installed here"
  echo >>"$root/var/lib/dpkg/status"
  : >"$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$p").list"
done
dpkg_in_root() {
  local not_root=()
  [ "$(id -u)" -eq 0 ] || not_root=(--force-not-root)
  # dpkg wants ldconfig and start-stop-daemon on PATH, which a user's PATH
  # does not reach.
  PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" \
    dpkg --root="$root" --log=/dev/null --force-script-chrootless "${not_root[@]}" "$@"
}
installed() { dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' kestravolin 2>/dev/null; }

# kvn of the root for a user with a fresh home folder, in a tmux pane of
# the check's own.
home="$work/home"
mkdir "$home"
screen() { tmux -S "$(sock)" capture-pane -p -t kvn; }
wait_for() {
  for _ in $(seq 300); do
    if grep -qF -- "$1" <<<"$(screen)"; then return 0; fi
    sleep 0.1
  done
  screen >&2
  fail "not on the screen: $1"
}
start_kvn() {
  runs=$((runs + 1))
  tmux -S "$(sock)" -f /dev/null new-session -d -s kvn -x 80 -y 25 -c "$home" \
    env -u DOSDRIVES -u XDG_DATA_HOME HOME="$home" TERM=tmux-256color DOSMOUSE=1 DOSDISPLAY=vga \
    sh -c '"$0"; echo "KVN-EXIT=$?"; exec sleep 600' "$root/usr/bin/kvn"
}
leave_kvn() {
  tmux -S "$(sock)" send-keys -t kvn Escape
  wait_for "QUIT Kestravolin ?"
  tmux -S "$(sock)" send-keys -t kvn y
  wait_for "KVN-EXIT=0"
  tmux -S "$(sock)" kill-server
}

say "installing version $previous"
dpkg_in_root -i "$prev_deb" >/dev/null
[ "$(installed)" = "install ok installed $previous" ] || fail "version $previous is not installed: $(installed)"
start_kvn
wait_for "Kestravolin $(dos "$previous") - DOS File Manager"
wait_for "▌ALT▐"
tmux -S "$(sock)" send-keys -t kvn M-y   # the KEY set: a setting kept at exit
wait_for "▌KEY▐"
leave_kvn
[ -x "$home/.local/share/kestravolin/KVN.EXE" ] || fail "no copy of the program in the user's data folder"
# The archivers beside it, on the program's own drive: found whatever the
# user's DOSDRIVES leave out.
for f in PKZIP.EXE PKUNZIP.EXE LHARC.EXE; do
  cmp -s "$root/usr/lib/kestravolin/$f" "$home/.local/share/kestravolin/$f" || fail "no $f beside the user's copy"
done

say "upgrading to version $version"
dpkg_in_root -i "$deb" >/dev/null
[ "$(installed)" = "install ok installed $version" ] || fail "version $version is not installed: $(installed)"
start_kvn
wait_for "Kestravolin $(dos "$version") - DOS File Manager"
grep -qF "▌KEY▐" <<<"$(screen | head -n 1)" || {
  screen >&2
  fail "the setting of version $previous did not reach version $version"
}
leave_kvn
cmp -s "$root/usr/lib/kestravolin/KVN.OVR" "$home/.local/share/kestravolin/KVN.OVR" ||
  fail "the user's copy is not the new version's"

say "purging"
dpkg_in_root --purge kestravolin >/dev/null
[ -z "$(installed | grep 'install ok')" ] || fail "still installed after the purge: $(installed)"
left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg*')
[ -z "$left" ] || fail "the purge left: $left"
say "version $previous installed, a setting changed, upgraded to $version with the setting kept, purged"
