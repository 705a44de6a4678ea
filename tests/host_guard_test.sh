#!/usr/bin/env bash
# The host guard, watching files of this test's own: a run that changes
# nothing passes; a changed mode, owner or content, or anything left in the
# tests' temporary folder, fails it loudly.
set -u
guard=${1:?path of host_guard.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-guard-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/sticky" "$work/tmp"
chmod 1777 "$work/sticky"
echo "root:x:0:0" >"$work/passwd"
chmod 644 "$work/passwd"
# hosts is not there, as on a minimal root.
export KVN_GUARD_STAT_PATHS="$work/sticky $work/passwd" KVN_GUARD_CONTENT_PATHS="$work/passwd $work/hosts"
fail=0

# run NAME WANT CHANGE...: records, makes the change, checks.
run() {
  local name=$1 want=$2
  shift 2
  "$guard" record "$work/state" "$work/tmp" || { echo "$name: record failed"; fail=1; return; }
  "$@"
  out=$("$guard" check "$work/state" "$work/tmp" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ]; then echo "$name: exit code $status, not $want"; echo "$out"; fail=1; fi
  chmod 1777 "$work/sticky"; chmod 644 "$work/passwd"; echo "root:x:0:0" >"$work/passwd"; rm -f "$work/hosts"
}
run "nothing changed"       0 true
run "sticky folder 755"     1 chmod 755 "$work/sticky"
run "passwd 755"            1 chmod 755 "$work/passwd"
run "passwd content"        1 eval 'echo "evil:x:0:0" >>"$work/passwd"'
run "left behind"           1 touch "$work/tmp/kvn-drive-left"
run "a watched file made"   1 touch "$work/hosts"
[ -z "$(ls -A "$work/tmp")" ] || { echo "the check does not empty the temporary folder"; fail=1; }
exit $fail
