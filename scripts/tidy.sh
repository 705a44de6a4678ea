#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, on the C++ files a change
# touches: those changed between BASE and HEAD (added, changed or renamed;
# not deleted), each with its command in the build's compile_commands.json
# (a header with that of a source beside it).
#   scripts/tidy.sh [BASE]    BASE: a commit; by default where the branch
#                             left main, or HEAD~1 on main itself
#                             (scripts/change_base.sh)
#   scripts/tidy.sh --all     every C++ file of the tree
# The build is $KVN_BUILD_DIR or build/, built first when it has no
# compile_commands.json. clang-tidy is installed when missing
# (scripts/setup.sh --tidy). Exit codes: 0 no finding, 1 findings (each
# printed as clang-tidy gives it), 2 usage, no such commit, or no clang-tidy.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${KVN_BUILD_DIR:-$top/build}"
usage() { echo "usage: $0 [BASE | --all]" >&2; exit 2; }
[ $# -le 1 ] || usage

cd "$top"
# Files no build compiles as they stand: the wall's probe is meant to fail.
skip='^tests/walls/'
if [ "${1:-}" = --all ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -Ev "$skip")
else
  case "${1:-}" in -*) usage ;; esac
  base=${1:-}
  [ -n "$base" ] || base=$("$top/scripts/change_base.sh")
  if ! git rev-parse --verify --quiet "$base^{tree}" >/dev/null; then
    echo "tidy: no such commit: $base" >&2
    exit 2
  fi
  mapfile -t files < <(git diff --name-only --diff-filter=d "$base" HEAD -- '*.cpp' '*.h' | grep -Ev "$skip")
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no C++ file changed"
  exit 0
fi

if ! command -v clang-tidy >/dev/null 2>&1; then
  "$top/scripts/setup.sh" --tidy || exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  KVN_BUILD_DIR="$build" "$top/scripts/build.sh" >&2 || { echo "tidy: the build failed" >&2; exit 2; }
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
# A header is checked inside a source the build compiles with it, with that
# source's command (its defines, its include folders), and only the
# header's own lines are reported: a header borrowing the command of a
# source beside it may lack what it needs (pc/internal/ wants the PC's own
# define). The sources come from the build's record of what each object
# included; a header no source includes is checked alone.
ninja -C "$build" -t deps >"$log/deps" 2>/dev/null || : >"$log/deps"
jobs=()
for f in "${files[@]}"; do
  src=$f
  case $f in
    *.h)
      src=$(awk -v h="$top/$f" '/^[^ ]/ { getline first; sub(/^ +/, "", first); next }
                                 { sub(/^ +/, "") } $0 == h { print first; exit }' "$log/deps")
      [ -n "$src" ] || src=$f
      ;;
  esac
  jobs+=("$f" "$src")
done
# One clang-tidy per file, as many at once as there are processors; each
# leaves its findings in a file of its own, so that they never interleave.
printf '%s %s\n' "${jobs[@]}" | nl -ba -w1 -s' ' |
  xargs -P "${KVN_TIDY_JOBS:-$(nproc)}" -L 1 sh -c '
    if [ "$3" = "$4" ]; then
      clang-tidy -p "$0" --quiet --extra-arg=-Wno-unknown-warning-option \
        --extra-arg=-Wno-pragma-once-outside-header "$3" >"$1/$2.out" 2>&1 || echo "$3" >"$1/$2.failed"
    else
      h="$(pwd)/$3"
      clang-tidy -p "$0" --quiet --extra-arg=-Wno-unknown-warning-option \
        --extra-arg=-Wno-pragma-once-outside-header --header-filter=".*" \
        --line-filter="[{\"name\":\"$h\"}]" "$4" >"$1/$2.out" 2>&1 || echo "$3" >"$1/$2.failed"
    fi
  ' "$build" "$log"
failed=$(cat "$log"/*.failed 2>/dev/null | wc -l)
for f in "$log"/*.failed; do
  [ -e "$f" ] || continue
  grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' \
    "${f%.failed}.out"
done
if [ "$failed" -gt 0 ]; then
  echo "tidy: findings in $failed of ${#files[@]} files"
  exit 1
fi
echo "tidy: ${#files[@]} files, no finding"
