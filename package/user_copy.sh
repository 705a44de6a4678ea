# The user's own copy of the program, shared by the command kvn and the
# tree's ./kvn. Sourced; needs `lib` (the shipped programs and
# kvn-settings, or the tool named by `settings_tool`) and `data` (the
# folder of the copy).
#
# The file manager keeps its settings inside its own program file, so each
# user runs a copy of the program and its overlay file in a folder of their
# own. A new build or version brings a fresh copy, into which the settings
# of the old one are carried. The archivers go with it: the PC sees only the
# folders of PATH that lie on one of its drives, and the copy's folder is
# always one (the program's own), whatever DOSDRIVES names.

: "${settings_tool:=$lib/kvn-settings}"
# The files beside the program, each taken as shipped.
kvn_copy_files="KVN.OVR COMMAND.COM PKZIP.EXE PKUNZIP.EXE LHARC.EXE"

# What the shipped files and the copy's are on the disk (name, size, time to
# the nanosecond, inode): when nothing of it changed since a copy was found
# current, it still is, and no file is read to tell.
kvn_copy_stamp() {
  (cd "$lib" && stat -c '%n %s %.9Y %i' KVN.EXE $kvn_copy_files) &&
    (cd "$data" && stat -c '%n %s %.9Y %i' KVN.EXE $kvn_copy_files)
}

# The copy is current when it is the shipped program with settings of its
# own, beside the shipped files of kvn_copy_files.
kvn_copy_current() {
  [ -f "$data/KVN.EXE" ] || return 1
  stamp=$(kvn_copy_stamp 2>/dev/null) || return 1
  [ "$(cat "$data/.shipped" 2>/dev/null)" = "$stamp" ] && return 0
  for f in $kvn_copy_files; do
    cmp -s "$lib/$f" "$data/$f" || return 1
  done
  "$settings_tool" same "$lib/KVN.EXE" "$data/KVN.EXE" || return 1
  # Only a help for the next start: a stamp that cannot be written costs
  # that start the reads above.
  printf '%s\n' "$stamp" >"$data/.shipped" 2>/dev/null || true
}

# A fresh copy, made whole in a folder of its own beside the old one, with
# the settings of the old copy carried in (kvn-settings says so when it
# cannot); then each file takes its place in one rename.
kvn_copy_refresh() {
  mkdir -p "$data" 2>/dev/null || return 1
  new=$(mktemp -d "$data/.new-XXXXXX" 2>/dev/null) || return 1
  for f in KVN.EXE $kvn_copy_files; do
    cp "$lib/$f" "$new/$f" 2>/dev/null || { rm -rf "$new"; return 1; }
  done
  if [ -f "$data/KVN.EXE" ]; then
    "$settings_tool" carry "$data/KVN.EXE" "$new/KVN.EXE" || true
  fi
  chmod 0755 "$new/KVN.EXE" "$new/COMMAND.COM" "$new/PKZIP.EXE" "$new/PKUNZIP.EXE" "$new/LHARC.EXE"
  chmod 0644 "$new/KVN.OVR"
  for f in $kvn_copy_files KVN.EXE; do
    mv -fT "$new/$f" "$data/$f" 2>/dev/null || { rm -rf "$new"; return 1; }
  done
  rmdir "$new"
}

# True when $data holds a current copy, made or refreshed now if needed.
kvn_user_copy() {
  kvn_copy_current || kvn_copy_refresh
}
