#!/usr/bin/env bash
# Checks, changing nothing, that C++ code stands as .clang-format has it.
#   scripts/format_check.sh             every tracked .cpp and .h file
#   scripts/format_check.sh --changed   only the lines changed since where
#                                       the branch left main, or since HEAD~1
#                                       on main itself (scripts/change_base.sh)
#   scripts/format_check.sh BASE        only the lines changed between BASE
#                                       and HEAD
# The lines of every file are what git clang-format and clang-format --dry-run
# -Werror judge; it prints what they would change (for the whole tree, the
# files). clang-format is installed when missing (scripts/setup.sh --format).
# Exit codes: 0 formatted, 1 not, 2 usage, no such commit, or no clang-format.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: $0 [--changed | BASE]" >&2; exit 2; }
[ $# -le 1 ] || usage
cd "$top"
if ! command -v clang-format >/dev/null 2>&1 || ! command -v git-clang-format >/dev/null 2>&1; then
  "$top/scripts/setup.sh" --format || exit 2
fi

# Against nothing (the first commit of all) every line is a changed one.
if [ $# -eq 1 ] && [ "$1" != --changed ] && [ "$(git cat-file -t "$1" 2>/dev/null)" = tree ]; then set --; fi
if [ $# -eq 1 ] && [ "$1" = --changed ] && [ "$(git cat-file -t "$("$top/scripts/change_base.sh")")" = tree ]; then set --; fi

if [ $# -eq 0 ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 16 sh -c 'for f; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ |
    sort >"$log"
  bad=$(wc -l <"$log")
  if [ "$bad" -gt 0 ]; then
    cat "$log"
    echo "format: $bad of ${#files[@]} files are not formatted (clang-format -i FILE formats one)"
    exit 1
  fi
  echo "format: ${#files[@]} files, all formatted"
  exit 0
fi

case "$1" in
  --changed) base=$("$top/scripts/change_base.sh") ;;
  -*) usage ;;
  *) base=$1 ;;
esac
if ! git rev-parse --verify --quiet "$base^{tree}" >/dev/null; then
  echo "format: no such commit: $base" >&2
  exit 2
fi
# What it would change, as a diff; its exit code says nothing of that in
# every version, so the diff itself is the answer.
if ! out=$(git clang-format --diff --extensions cpp,h "$base" HEAD 2>&1); then
  printf '%s\n' "$out" >&2
  exit 2
fi
case "$out" in
  *"diff --git"*)
    printf '%s\n' "$out"
    echo "format: the changed lines above are not formatted (git clang-format $base formats them)"
    exit 1 ;;
  "" | "no modified files to format" | "clang-format did not modify any files")
    echo "format: the changed lines are formatted" ;;
  *) printf '%s\n' "$out" >&2; exit 2 ;;
esac
