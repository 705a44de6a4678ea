#!/usr/bin/env bash
# scripts/setup.sh for an ordinary user without sudo, on a machine that
# lacks every package: one line naming them and the command, exit code 2.
set -u
setup=${1:?path of scripts/setup.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-setup-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Only what the script needs is on PATH: no sudo, no apt-get.
for tool in bash grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!%s\nexit 1\n' "$(command -v bash)" >"$work/bin/dpkg-query"
printf '#!%s\necho 1000\n' "$(command -v bash)" >"$work/bin/id"
chmod +x "$work/bin/dpkg-query" "$work/bin/id"

out=$(PATH="$work/bin" "$(command -v bash)" "$setup" 2>&1 </dev/null)
status=$?
fail=0
want="Missing packages: cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libvterm-dev tmux attr libzip-dev libarchive-dev liblhasa-dev lhasa zip unzip; install them as root with: apt-get install -y cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libvterm-dev tmux attr libzip-dev libarchive-dev liblhasa-dev lhasa zip unzip"
if [ "$status" -ne 2 ]; then echo "exit code $status, not 2"; fail=1; fi
if [ "$out" != "$want" ]; then printf 'said:\n%s\nnot:\n%s\n' "$out" "$want"; fail=1; fi
exit $fail
