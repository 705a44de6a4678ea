#!/usr/bin/env bash
# Unpacks archives with this program's PKUNZIP.EXE and LHARC.EXE and with the
# host's unzip and lhasa into separate folders, and compares what arrived:
# a member matches when a file of the same path holds the same bytes; it
# "arrived under another name" when its bytes are there under another path
# (8.3 names, on a PC without long names), and is missing otherwise.
#
#   tests/archive_corpus.sh [options] [archive or folder...]
#     --build DIR     the build tree (its dist/ has the archivers); default build/
#     --system        also every .jar, .whl and .zip of the installed Debian packages
#     --everywhere    also every .jar, .whl and .zip on this machine's root file system
#     --lzh-fixtures  also the LZH archives of every header level the tests use
#     --repack        also pack each unpacked tree with PKZIP or LHARC and unpack
#                     that with unzip or lhasa: what we make must unpack the
#                     same, under the same names
#     --strict        exit 1 unless every member matches (path and bytes)
#     --bytes         exit 1 unless every member's bytes arrived
#     --list          a line per archive: matched / arrived / members, and the name
#     -j N            archives unpacked at once (default: the processor count)
#
# Members are regular files; a symbolic link the host tools make counts as a
# member that did not arrive (DOS cannot make one). An archive the host tool
# cannot unpack whole is counted apart and left out of the figures.
set -uo pipefail
export LC_ALL=C
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
system=0 everywhere=0 fixtures=0 repack=0 strict=0 bytes=0 list=0 jobs="$(nproc)"
inputs=()
while (($#)); do
  case "$1" in
    --build) build="$2"; shift ;;
    --system) system=1 ;;
    --everywhere) everywhere=1 ;;
    --lzh-fixtures) fixtures=1 ;;
    --repack) repack=1 ;;
    --strict) strict=1 ;;
    --bytes) bytes=1 ;;
    --list) list=1 ;;
    -j) jobs="$2"; shift ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    *) inputs+=("$1") ;;
  esac
  shift
done
dist="$build/dist"
for p in PKZIP.EXE PKUNZIP.EXE LHARC.EXE; do
  [ -x "$dist/$p" ] || { echo "no $dist/$p: build first" >&2; exit 2; }
done
for t in unzip lhasa sha1sum; do
  command -v "$t" >/dev/null || { echo "$t is needed" >&2; exit 2; }
done

work="$(mktemp -d -t kvn-corpus-XXXXXX)"
trap 'rm -rf "$work"' EXIT
list_file="$work/archives"
: >"$list_file"
add_path() {  # archive or folder
  if [ -d "$1" ]; then
    find "$1" -type f \( -iname '*.zip' -o -iname '*.jar' -o -iname '*.whl' -o -iname '*.lzh' -o -iname '*.lha' \) \
      -print >>"$list_file"
  elif [ -f "$1" ]; then
    printf '%s\n' "$1" >>"$list_file"
  else
    echo "no such archive or folder: $1" >&2
  fi
}
for i in "${inputs[@]}"; do add_path "$i"; done
if ((system)); then
  dpkg-query -W -f='${Package}\n' | xargs dpkg-query -L 2>/dev/null | grep -E '\.(jar|whl|zip)$' |
    while IFS= read -r f; do [ -f "$f" ] && readlink -f "$f"; done | sort -u >>"$list_file"
fi
if ((everywhere)); then
  find / -xdev \( -path /proc -o -path /sys -o -path /tmp -o -path "$top" -o -path "$build" \) -prune -o \
    -type f \( -name '*.jar' -o -name '*.whl' -o -name '*.zip' \) -print 2>/dev/null >>"$list_file"
fi
if ((fixtures)); then
  maker="$build/programs/archivers/make_archive_fixtures"
  [ -x "$maker" ] || { echo "no $maker: build first" >&2; exit 2; }
  mkdir -p "$work/fixtures"
  "$maker" "$work/fixtures" || exit 2
  add_path "$work/fixtures"
fi
total=$(wc -l <"$list_file")
((total > 0)) || { echo "no archives" >&2; exit 2; }

# The files below a folder: "sha1 path" per line, sorted by path.
inventory() { (cd "$1" && find . -type f -printf '%P\0' | sort -z | xargs -0 -r sha1sum | sed 's/^\([0-9a-f]*\)  /\1 /'); }

# One archive: prints "hostfail NAME", or "result MATCHED ARRIVED MEMBERS
# REPACK ERRORS NAME" (REPACK: ok, differs, or -; ERRORS: 1 when ours ended
# with an error, its lines kept in errorsN).
check_one() {
  local archive="$1" n="$2" d="$work/run$2"
  mkdir -p "$d/c/h" "$d/c/o"
  local kind=zip ours=0
  [ "$(head -c 2 "$archive" | tr -d '\0')" = "PK" ] || kind=lzh
  cp "$archive" "$d/c/a.$kind" 2>/dev/null || { echo "hostfail $archive"; rm -rf "$d"; return; }
  if [ $kind = zip ]; then
    unzip -qq -o "$d/c/a.zip" -d "$d/c/h" </dev/null >/dev/null 2>&1
    (($? <= 1)) || { echo "hostfail $archive"; rm -rf "$d"; return; }
    DOSDRIVES="C=$d/c" "$dist/PKUNZIP.EXE" -o 'C:\A.ZIP' 'C:\O\' </dev/null >"$d/ours.txt" 2>&1
    ours=$?
  else
    (cd "$d/c/h" && lhasa xq2f "$d/c/a.lzh" </dev/null >/dev/null 2>&1) || { echo "hostfail $archive"; rm -rf "$d"; return; }
    DOSDRIVES="C=$d/c" "$dist/LHARC.EXE" x /o 'C:\A.LZH' 'C:\O\' </dev/null >"$d/ours.txt" 2>&1
    ours=$?
  fi
  # Exit codes past 1 are errors (a damaged member, a write that failed),
  # not members left out for their names.
  local errors=0
  ((ours > 1)) && errors=1
  inventory "$d/c/h" >"$d/h.inv"
  inventory "$d/c/o" >"$d/o.inv"
  local links members matched arrived
  links=$(cd "$d/c/h" && find . -type l | wc -l)
  members=$(($(wc -l <"$d/h.inv") + links))
  matched=$(comm -12 <(sort "$d/h.inv") <(sort "$d/o.inv") | wc -l)
  # Bytes that arrived, each copy of them counted once.
  arrived=$(join -j1 <(cut -d' ' -f1 "$d/h.inv" | sort | uniq -c | awk '{print $2, $1}') \
                     <(cut -d' ' -f1 "$d/o.inv" | sort | uniq -c | awk '{print $2, $1}') |
            awk '{s += ($2 < $3 ? $2 : $3)} END {print s + 0}')
  local again=-
  if ((repack)); then
    mkdir -p "$d/c/r"
    if [ $kind = zip ]; then
      DOSDRIVES="C=$d/c" "$dist/PKZIP.EXE" -a -r -p -whs 'C:\R.ZIP' 'C:\O\*.*' </dev/null >/dev/null 2>&1 &&
        unzip -qq -o "$d/c/r.zip" -d "$d/c/r" </dev/null >/dev/null 2>&1
    else
      DOSDRIVES="C=$d/c" "$dist/LHARC.EXE" a /r /x /a 'C:\R.LZH' 'C:\O\*.*' </dev/null >/dev/null 2>&1 &&
        (cd "$d/c/r" && lhasa xq2f "$d/c/r.lzh" </dev/null >/dev/null 2>&1)
    fi
    # An archive of nothing (every member refused) is no archive to unpack.
    if [ ! -s "$d/o.inv" ] || { inventory "$d/c/r" >"$d/r.inv" && cmp -s "$d/o.inv" "$d/r.inv"; }; then
      again=ok
    else
      again=differs
    fi
  fi
  # The lines that say what went wrong (not the members left out for their
  # names, which the figures count).
  ((errors)) && grep -E '^(PKUNZIP|LHARC): ' "$d/ours.txt" | grep -v ' is replaced by \|: skipping ' |
    sed "s|^|  $archive: |" >"$work/errors$n"
  echo "result $matched $arrived $members $again $errors $archive"
  rm -rf "$d"
}
export -f check_one inventory
export work dist repack

n=0
while IFS= read -r a; do
  n=$((n + 1))
  printf '%s\0%s\0' "$a" "$n"
done <"$list_file" | xargs -0 -n 2 -P "$jobs" bash -c 'check_one "$1" "$2"' _ >"$work/results"

awk -v list="$list" -v strict="$strict" -v bytes="$bytes" '
  $1 == "hostfail" { hostfail++; next }
  {
    archives++; m += $2; a += $3; t += $4
    if ($2 == $4) whole++
    if ($3 == $4) arrivedAll++
    if ($5 == "ok") repackOk++
    name = substr($0, index($0, $7))
    if ($5 == "differs") { repackBad++; bad = bad "  repacked differs: " name "\n" }
    if ($6 == 1) errors++
    if (list) printf "%6d %6d %6d  %s\n", $2, $3, $4, name
  }
  END {
    printf "archives: %d (and %d the host tool cannot unpack, left out)\n", archives, hostfail
    printf "archives whose every member matches (path and bytes): %d\n", whole
    printf "archives whose every member arrived (bytes, under any name): %d\n", arrivedAll
    printf "members: %d; matched %d (%.1f%%); arrived %d (%.1f%%); missing %d\n", t, m, t ? 100 * m / t : 100, a,
           t ? 100 * a / t : 100, t - a
    printf "archives ours ended with an error: %d\n", errors
    if (repackOk + repackBad) printf "repacked by us and unpacked by the host tool alike: %d of %d\n%s", repackOk,
                                     repackOk + repackBad, bad
    fail = (strict && m < t) || (bytes && a < t) || repackBad > 0 || errors > 0
    exit fail
  }' "$work/results"
rc=$?
# The first lines of each archive whose unpacking went wrong.
for f in "$work"/errors*; do [ -f "$f" ] && head -n 3 "$f"; done
exit $rc
