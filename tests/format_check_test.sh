#!/usr/bin/env bash
# scripts/format_check.sh on a small tree of its own: the whole tree or only
# the lines a change touches, judged by the tree's .clang-format, and nothing
# changed. Needs clang-format; without it the test is skipped (77).
set -u
script=${1:?path of scripts/format_check.sh}
command -v clang-format >/dev/null 2>&1 || { echo "no clang-format: skipped"; exit 77; }
command -v git-clang-format >/dev/null 2>&1 || { echo "no git-clang-format: skipped"; exit 77; }
command -v git >/dev/null 2>&1 || { echo "no git: skipped"; exit 77; }
scripts=$(dirname "$script")
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-format-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/kit"
cp "$script" "$scripts/change_base.sh" "$tree/scripts/"
cp "$scripts/../.clang-format" "$tree/"
cd "$tree" || exit 1
git() { command git -c user.name=test -c user.email=test@example.com -c init.defaultBranch=main "$@"; }
commit() { git add -A >/dev/null && git commit -qm "$1" >/dev/null; }

git init -q .
printf 'int One() { return 1; }\n' >kit/one.cpp
# Old code not formatted yet: a change elsewhere in the file is judged alone.
printf 'int Old( ) {\n  return   2;\n}\n\nint Two() { return 2; }\n' >kit/two.cpp
commit "the start"
git checkout -qb work

fail=0
# Each case: its name, the arguments, the exit code and a text its output holds.
check() {
  local name=$1 args=$2 code=$3 holds=$4 out status
  # shellcheck disable=SC2086
  out=$(scripts/format_check.sh $args 2>&1)
  status=$?
  if [ "$status" != "$code" ]; then printf '%s: exit code %s, not %s\n%s\n' "$name" "$status" "$code" "$out"; fail=1; fi
  case "$out" in *"$holds"*) ;; *) printf '%s: said\n%s\nwithout "%s"\n' "$name" "$out" "$holds"; fail=1 ;; esac
}

check "the whole tree, one file not formatted" "" 1 "format: 1 of 2 files are not formatted"
check "and named" "" 1 "kit/two.cpp"
printf 'int One() { return 11; }\n' >kit/one.cpp
printf 'int Old( ) {\n  return   2;\n}\n\nint Two() { return 22; }\n' >kit/two.cpp
commit "formatted changes beside old code"
check "formatted changed lines" "--changed" 0 "format: the changed lines are formatted"
printf 'int Three(){return 3;}\n' >kit/three.cpp
commit "a new file not formatted"
check "a changed line not formatted" "--changed" 1 "+int Three() { return 3; }"
check "since a commit given" "HEAD~1" 1 "kit/three.cpp"
check "nothing since HEAD" "HEAD" 0 "format: the changed lines are formatted"
[ -z "$(git status --porcelain)" ] || { echo "the check changed the tree:"; git status --porcelain; fail=1; }
check "a commit that is not there" "nosuchcommit" 2 "format: no such commit: nosuchcommit"
check "an option it does not know" "--every" 2 "usage:"
exit $fail
