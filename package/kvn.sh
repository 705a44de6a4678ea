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

. "$lib/user_copy.sh"

# The archivers are found along the PATH, beside the shipped programs.
if kvn_user_copy; then
  export PATH="$data:$lib:$PATH"
  exec "$data/KVN.EXE"
fi

# The data folder cannot be written: the shipped program runs from a
# read-only copy of its own, so that no store ever reaches the shipped file.
echo "kvn: cannot write $data: your settings are not kept this time" >&2
run=$(mktemp -d "${TMPDIR:-/tmp}/kvn-XXXXXX" 2>/dev/null) || run=
if [ -z "$run" ] || ! (cd "$lib" && cp KVN.EXE $kvn_copy_files "$run/") 2>/dev/null; then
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
