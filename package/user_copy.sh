# The user's own copy of the program, shared by the command kvn and the
# tree's ./kvn. Sourced; needs `lib` (the shipped programs and
# kvn-settings, or the tool named by `settings_tool`) and `data` (the
# folder of the copy).
#
# The file manager keeps its settings inside its own program file, so each
# user runs a copy of the program and its overlay file in a folder of their
# own. A new build or version brings a fresh copy, into which the settings
# of the old one are carried.

: "${settings_tool:=$lib/kvn-settings}"

# The copy is current when it is the shipped program with settings of its
# own, beside the shipped overlay file and COMMAND.COM.
kvn_copy_current() {
  [ -f "$data/KVN.EXE" ] &&
    cmp -s "$lib/KVN.OVR" "$data/KVN.OVR" &&
    cmp -s "$lib/COMMAND.COM" "$data/COMMAND.COM" &&
    "$settings_tool" same "$lib/KVN.EXE" "$data/KVN.EXE"
}

# A fresh copy, made whole in a folder of its own beside the old one, with
# the settings of the old copy carried in (kvn-settings says so when it
# cannot); then each file takes its place in one rename.
kvn_copy_refresh() {
  mkdir -p "$data" 2>/dev/null || return 1
  new=$(mktemp -d "$data/.new-XXXXXX" 2>/dev/null) || return 1
  for f in KVN.EXE KVN.OVR COMMAND.COM; do
    cp "$lib/$f" "$new/$f" 2>/dev/null || { rm -rf "$new"; return 1; }
  done
  if [ -f "$data/KVN.EXE" ]; then
    "$settings_tool" carry "$data/KVN.EXE" "$new/KVN.EXE" || true
  fi
  chmod 0755 "$new/KVN.EXE" "$new/COMMAND.COM"
  chmod 0644 "$new/KVN.OVR"
  for f in KVN.OVR COMMAND.COM KVN.EXE; do
    mv -fT "$new/$f" "$data/$f" 2>/dev/null || { rm -rf "$new"; return 1; }
  done
  rmdir "$new"
}

# True when $data holds a current copy, made or refreshed now if needed.
kvn_user_copy() {
  kvn_copy_current || kvn_copy_refresh
}
