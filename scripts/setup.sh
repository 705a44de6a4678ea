#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing (Debian).
# --fuzz: also clang and its runtime libraries, for tests/fuzz/run.sh.
set -euo pipefail
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev tmux attr)
if [ "${1:-}" = "--fuzz" ]; then pkgs+=(clang libclang-rt-dev); fi
for p in "${pkgs[@]}"; do
  have_pkg "$p" || need+=("$p")
done
if ((${#need[@]})); then
  echo "Installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
