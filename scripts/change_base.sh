#!/usr/bin/env bash
# Prints the commit a change is checked against (scripts/tidy.sh,
# scripts/format_check.sh): where the branch left main; on main itself, or
# on a detached HEAD as CI checks one out, its last commit; for the first
# commit of all, the empty tree.
set -euo pipefail
cd "$(dirname "$0")/.."
base=$(git merge-base HEAD main 2>/dev/null || true)
branch=$(git symbolic-ref --quiet --short HEAD || true)
if [ -z "$base" ] || { [ "$base" = "$(git rev-parse HEAD)" ] && { [ -z "$branch" ] || [ "$branch" = main ]; }; }; then
  if git rev-parse --verify --quiet HEAD~1 >/dev/null; then base=$(git rev-parse HEAD~1); else base=$(git hash-object -t tree /dev/null); fi
fi
echo "$base"
