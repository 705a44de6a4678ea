#!/bin/sh
# kvn: starts the Kestravolin file manager in a directory (the current one
# unless one is named).
#
# The file manager keeps its settings inside its own program file, which a
# user cannot write under /usr/lib. So each user runs a copy of the program
# and its overlay file in their data folder. A new version of the package
# brings a fresh copy, into which the user's settings are carried.
set -eu
version=@KVN_VERSION@
# The programs stand in lib/kestravolin beside the bin folder of this script
# (/usr/lib/kestravolin once the package is installed).
self=$(readlink -f "$0")
lib="${self%/bin/*}/lib/kestravolin"

data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  *) data_home=${HOME:-}/.local/share ;;   # only an absolute XDG_DATA_HOME counts
esac
data="$data_home/kestravolin"

command=kvn
usage_form=
usage_more() {
  echo "Settings: kept inside your copy of the program and written when you leave:"
  echo "  $data/KVN.EXE"
  echo "A new version of the package carries them into its own copy."
  echo "Guide: man kvn, and F1 in the program."
}
. "$lib/command_line.sh"
kvn_command_line "$@"
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
  echo "kvn: HOME is not set to a directory" >&2
  exit 1
fi

# The copy is current when it is the shipped program with settings of its
# own, beside the shipped overlay file and COMMAND.COM.
current() {
  [ -f "$data/KVN.EXE" ] &&
    cmp -s "$lib/KVN.OVR" "$data/KVN.OVR" &&
    cmp -s "$lib/COMMAND.COM" "$data/COMMAND.COM" &&
    "$lib/kvn-settings" same "$lib/KVN.EXE" "$data/KVN.EXE"
}

# A fresh copy, made whole in a folder of its own beside the old one, with
# the settings of the old copy carried in (kvn-settings says so when it
# cannot); then each file takes its place in one rename.
refresh() {
  mkdir -p "$data" 2>/dev/null || return 1
  new=$(mktemp -d "$data/.new-XXXXXX" 2>/dev/null) || return 1
  for f in KVN.EXE KVN.OVR COMMAND.COM; do
    cp "$lib/$f" "$new/$f" 2>/dev/null || { rm -rf "$new"; return 1; }
  done
  if [ -f "$data/KVN.EXE" ]; then
    "$lib/kvn-settings" carry "$data/KVN.EXE" "$new/KVN.EXE" || true
  fi
  chmod 0755 "$new/KVN.EXE" "$new/COMMAND.COM"
  chmod 0644 "$new/KVN.OVR"
  for f in KVN.OVR COMMAND.COM KVN.EXE; do
    mv -fT "$new/$f" "$data/$f" 2>/dev/null || { rm -rf "$new"; return 1; }
  done
  rmdir "$new"
}

# The archivers are found along the PATH, beside the shipped programs.
if current || refresh; then
  export PATH="$data:$lib:$PATH"
  exec "$data/KVN.EXE"
fi

# The data folder cannot be written: the shipped program runs from a
# read-only copy of its own, so that no store ever reaches the shipped file.
echo "kvn: cannot write $data: your settings are not kept this time" >&2
run=$(mktemp -d "${TMPDIR:-/tmp}/kvn-XXXXXX" 2>/dev/null) || run=
if [ -z "$run" ] || ! cp "$lib/KVN.EXE" "$lib/KVN.OVR" "$lib/COMMAND.COM" "$run/" 2>/dev/null; then
  [ -n "$run" ] && rm -rf "$run"
  export PATH="$lib:$PATH"
  exec "$lib/KVN.EXE"
fi
chmod 0555 "$run/KVN.EXE"
trap 'rm -rf "$run"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
export PATH="$run:$lib:$PATH"
status=0
"$run/KVN.EXE" || status=$?
exit $status
