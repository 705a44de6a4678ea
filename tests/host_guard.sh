#!/usr/bin/env bash
# Stands before and after the whole test run. `record` notes how the host
# looks outside the tests' own temporary folder and makes that folder
# afresh; `check` fails loudly when anything noted changed mode, owner or
# content, or when the tests left anything in their temporary folder.
set -u
what=${1:?record or check} state=${2:?state file} tmp=${3:?temporary folder}

# What is watched; the guard's own test points these at files of its own.
stat_paths=${KVN_GUARD_STAT_PATHS:-"/ /tmp /var/tmp /etc /etc/passwd /etc/group /etc/hosts /etc/shadow /usr /usr/bin /usr/lib /dev/null /dev/shm ${HOME:-/}"}
content_paths=${KVN_GUARD_CONTENT_PATHS:-"/etc/passwd /etc/group /etc/hosts"}

snapshot() {
  local p
  for p in $stat_paths; do
    [ -e "$p" ] || [ -L "$p" ] || continue
    printf '%s mode %s owner %s:%s\n' "$p" "$(stat -c '%a %F' "$p")" "$(stat -c '%u' "$p")" "$(stat -c '%g' "$p")"
  done
  # A file that is not there (a minimal root has no /etc/hosts) is noted as
  # missing, not taken for a failed record.
  for p in $content_paths; do
    if [ -r "$p" ]; then
      printf '%s content %s\n' "$p" "$(sha256sum <"$p" | cut -d' ' -f1)"
    else
      printf '%s missing\n' "$p"
    fi
  done
}

# Empties a folder of the tests: directories get their owner's permissions
# back first; find never follows a link, and neither does rm.
clear_tmp() {
  [ -d "$tmp" ] && [ ! -L "$tmp" ] || return 0
  find "$tmp" -mindepth 1 -type d ! -perm -u=rwx -exec chmod u+rwx {} + 2>/dev/null
  find "$tmp" -mindepth 1 -maxdepth 1 -exec rm -rf {} + 2>/dev/null
}

case $what in
  record)
    clear_tmp
    mkdir -p "$tmp" || exit 1
    snapshot >"$state" || exit 1
    ;;
  check)
    status=0
    if [ ! -f "$state" ]; then
      echo "host guard: no record of the host before the run" >&2
      exit 1
    fi
    if ! changes=$(diff "$state" <(snapshot)); then
      echo "########################################################################" >&2
      echo "host guard: THE TEST RUN CHANGED THE HOST OUTSIDE ITS OWN FOLDERS" >&2
      echo "(< before, > after)" >&2
      echo "$changes" >&2
      echo "########################################################################" >&2
      status=1
    fi
    left=$(find "$tmp" -mindepth 1 -maxdepth 1 2>/dev/null | sed "s|^$tmp/||" | sort)
    if [ -n "$left" ]; then
      echo "host guard: the tests left these behind in their temporary folder:" >&2
      echo "$left" | head -n 40 >&2
      status=1
    fi
    clear_tmp
    rm -f "$state"
    exit $status
    ;;
  *)
    echo "host guard: record or check, not $what" >&2
    exit 2
    ;;
esac
