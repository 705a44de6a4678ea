#!/bin/sh
# kvn: starts the Kestravolin file manager on your home directory.
#
# The file manager keeps its settings inside its own program file, which a
# user cannot write under /usr/lib. So the first start copies the program
# and its overlay file into the user's data folder and runs that copy; a
# new version of the package brings a fresh copy (and the shipped settings).
set -eu
# The programs stand in lib/kestravolin beside the bin folder of this script
# (/usr/lib/kestravolin once the package is installed).
self=$(readlink -f "$0")
lib="${self%/bin/*}/lib/kestravolin"
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
  echo "kvn: HOME is not set to a directory" >&2
  exit 1
fi
data="${XDG_DATA_HOME:-$HOME/.local/share}/kestravolin"
if ! cmp -s "$lib/KVN.OVR" "$data/KVN.OVR" 2>/dev/null || [ ! -f "$data/KVN.EXE" ]; then
  if ! mkdir -p "$data"; then
    echo "kvn: cannot make $data" >&2
    exit 1
  fi
  # Each file goes in whole under a new name first, then takes its place.
  for f in KVN.EXE KVN.OVR COMMAND.COM; do
    if ! cp "$lib/$f" "$data/.$f.new" || ! mv -f "$data/.$f.new" "$data/$f"; then
      rm -f "$data/.$f.new"
      echo "kvn: cannot copy $f into $data" >&2
      exit 1
    fi
  done
  chmod 0755 "$data/KVN.EXE" "$data/COMMAND.COM"
  chmod 0644 "$data/KVN.OVR"
fi
# The archivers are found along the PATH, beside the shipped programs.
export PATH="$data:$lib:$PATH"
cd "$HOME"
exec "$data/KVN.EXE" "$@"
