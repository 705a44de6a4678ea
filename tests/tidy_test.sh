#!/usr/bin/env bash
# scripts/tidy.sh on a small tree of its own: it checks the C++ files a
# change added or changed (headers too), leaves deleted files and the wall's
# probe alone, and fails with each finding. Needs clang-tidy; without it the
# test is skipped (77), since a test does not install what it lacks.
set -u
script=${1:?path of scripts/tidy.sh}
command -v clang-tidy >/dev/null 2>&1 || { echo "no clang-tidy: skipped"; exit 77; }
command -v git >/dev/null 2>&1 || { echo "no git: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-tidy-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/kit" "$tree/tests/walls" "$tree/build"
cp "$script" "$tree/scripts/tidy.sh"
cp "$(dirname "$script")/change_base.sh" "$tree/scripts/"
cat >"$tree/.clang-tidy" <<'EOF'
Checks: '-*,bugprone-string-constructor,bugprone-suspicious-string-compare'
WarningsAsErrors: '*'
HeaderFilterRegex: '/kit/'
EOF
cd "$tree" || exit 1
git() { command git -c user.name=test -c user.email=test@example.com -c init.defaultBranch=main "$@"; }
commit() { git add -A >/dev/null && git commit -qm "$1" >/dev/null; }
# The commands the build would give, one per source file.
commands() {
  local first=1
  echo "[" >build/compile_commands.json
  for f in kit/*.cpp tests/walls/*.cpp; do
    [ -e "$f" ] || continue
    ((first)) || echo "," >>build/compile_commands.json
    first=0
    printf '{"directory": "%s", "file": "%s/%s", "command": "c++ -std=c++20 -I%s -c %s/%s"}\n' \
      "$tree" "$tree" "$f" "$tree" "$tree" "$f" >>build/compile_commands.json
  done
  echo "]" >>build/compile_commands.json
}
git init -q .
printf 'int Good() { return 1; }\n' >kit/good.cpp
printf '#error "a wall that holds refuses to compile"\n' >tests/walls/probe.cpp
printf 'int Gone() { return 2; }\n' >kit/gone.cpp
commands
commit "the start"
git checkout -qb work

fail=0
# Each case: its name, the arguments, the exit code and a text its output holds.
check() {
  local name=$1 args=$2 code=$3 holds=$4 out status
  # shellcheck disable=SC2086
  out=$(KVN_BUILD_DIR="$tree/build" KVN_TIDY_JOBS=2 scripts/tidy.sh $args 2>&1)
  status=$?
  if [ "$status" != "$code" ]; then printf '%s: exit code %s, not %s\n%s\n' "$name" "$status" "$code" "$out"; fail=1; fi
  case "$out" in *"$holds"*) ;; *) printf '%s: said\n%s\nwithout "%s"\n' "$name" "$out" "$holds"; fail=1 ;; esac
}

check "nothing changed since main" "" 0 "tidy: no C++ file changed"
printf 'int Good() { return 3; }\n' >kit/good.cpp
git rm -q kit/gone.cpp
printf '#error "still refusing"\n' >tests/walls/probe.cpp
commands
commit "a clean change, a file gone and the probe touched"
check "a clean change" "" 0 "tidy: 1 files, no finding"
cat >kit/bad.cpp <<'EOF'
#include <string>
std::string Bad() { return std::string("ab", 5); }
EOF
commands
commit "a file with a fault"
check "a fault in a new file" "" 1 "bad.cpp:2:"
check "and its check named" "" 1 "bugprone-string-constructor"
check "the findings counted" "" 1 "tidy: findings in 1 of 2 files"
check "only since the last commit" "HEAD~1" 1 "tidy: findings in 1 of 1 files"
check "before the fault" "HEAD~2 " 1 "bad.cpp"
git checkout -q main
printf '#pragma once\n#include <cstring>\ninline bool Differ(const char* a) { if (std::strcmp(a, "x")) return true; return false; }\n' >kit/same.h
commit "a header with a fault"
check "a fault in a header, on main itself" "" 1 "same.h:3:"
check "every file" "--all" 1 "tidy: findings in 1 of 3 files"
check "a commit that is not there" "nosuchcommit" 2 "tidy: no such commit: nosuchcommit"
check "an option it does not know" "--every" 2 "usage:"

# A header that compiles only with its includer's define is checked inside
# that includer, as the build compiled it (the build's record of includes),
# and only the header's lines are reported.
if command -v ninja >/dev/null 2>&1 && command -v c++ >/dev/null 2>&1; then
  git checkout -q work
  cat >kit/needs.h <<'EOF2'
#pragma once
#ifndef KVN_OWN
#error "needs the define of its own library"
#endif
#include <cstring>
inline bool Same(const char* a) { if (std::strcmp(a, "y")) return false; return true; }
EOF2
  printf '#include "kit/needs.h"\n#include <string>\nint Use() { return Same("z") + int(std::string("ab", 5).size()); }\n' >kit/user.cpp
  printf '#include <string>\nint Used() { return 0; }\n' >kit/needs_user_not.cpp
  commands
  sed -i "s|-c $tree/kit/user.cpp|-DKVN_OWN -c $tree/kit/user.cpp|" build/compile_commands.json
  cat >build/build.ninja <<EOF2
rule cxx
  command = c++ -std=c++20 -DKVN_OWN -I$tree -MD -MF \$out.d -c \$in -o \$out
  depfile = \$out.d
  deps = gcc
build user.o: cxx $tree/kit/user.cpp
EOF2
  ninja -C build >/dev/null 2>&1 || { echo "the small build failed"; fail=1; }
  git add kit/needs.h >/dev/null && git commit -qm "a header that needs its includer's define" >/dev/null
  check "a header inside its includer" "HEAD~1" 1 "needs.h:6:"
  out=$(KVN_BUILD_DIR="$tree/build" KVN_TIDY_JOBS=2 scripts/tidy.sh HEAD~1 2>&1)
  case "$out" in *"needs the define"* | *"user.cpp:3:"*) printf 'the includer\x27s own lines or a missing define reported:\n%s\n' "$out"; fail=1 ;; esac
fi
exit $fail
