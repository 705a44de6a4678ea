#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing (Debian).
# --fuzz: also clang and its runtime libraries, for tests/fuzz/run.sh.
# Exit codes: 0 all there, 2 missing packages that this user cannot install
# (the line says which and how), 3 the installation failed.
set -euo pipefail
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libvterm-dev tmux attr libzip-dev libarchive-dev liblhasa-dev lhasa zip unzip)
if [ "${1:-}" = "--fuzz" ]; then pkgs+=(clang libclang-rt-dev); fi
for p in "${pkgs[@]}"; do
  have_pkg "$p" || need+=("$p")
done
((${#need[@]})) || exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${need[*]}; install them as root with: apt-get install -y ${need[*]}" >&2
    exit 2
  fi
  sudo=(sudo)
fi
echo "Installing: ${need[*]}"
if ! "${sudo[@]}" apt-get update -qq ||
   ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${need[@]}" >/dev/null; then
  echo "Could not install: ${need[*]}; install them as root with: apt-get install -y ${need[*]}" >&2
  exit 3
fi
