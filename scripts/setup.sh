#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing (Debian).
# --fuzz: also clang and its runtime libraries, for tests/fuzz/run.sh.
# --package: also dpkg-dev and lintian, for the Debian package and its check.
# --bench: also mc, the peer some of bench/'s figures are set against (never
# needed by the build or the tests; the scripts skip mc's rows without it).
# --tidy: also clang-tidy, for scripts/tidy.sh; --format: also clang-format,
# for scripts/format_check.sh.
# Google Benchmark is wanted only by bench/: when this user cannot install
# it, the build goes on without the benchmark that needs it.
# Exit codes: 0 all there (or only the benchmark's library missing), 2
# missing packages that this user cannot install (the line says which and
# how), 3 the installation failed.
set -euo pipefail
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libncurses-dev libvterm-dev tmux attr libzip-dev liblhasa-dev lhasa zip unzip strace)
optional=(libbenchmark-dev)
for a in "$@"; do
  case $a in
    --fuzz) pkgs+=(clang libclang-rt-dev) ;;
    --package) pkgs+=(dpkg-dev lintian) ;;
    --bench) optional+=(mc) ;;
    --tidy) pkgs+=(clang-tidy) ;;
    --format) pkgs+=(clang-format) ;;
    *) echo "setup.sh: unknown option: $a (--fuzz, --package, --bench, --tidy, --format)" >&2; exit 2 ;;
  esac
done
for p in "${pkgs[@]}" "${optional[@]}"; do
  have_pkg "$p" || need+=("$p")
done
((${#need[@]})) || exit 0
# What is missing besides the optional packages.
required=()
for p in "${need[@]}"; do
  case " ${optional[*]} " in *" $p "*) ;; *) required+=("$p") ;; esac
done
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    if ((${#required[@]} == 0)); then
      echo "Not installed: ${need[*]} (only bench/ needs it); install it as root with: apt-get install -y ${need[*]}" >&2
      exit 0
    fi
    echo "Missing packages: ${need[*]}; install them as root with: apt-get install -y ${need[*]}" >&2
    exit 2
  fi
  sudo=(sudo)
fi
echo "Installing: ${need[*]}"
if ! "${sudo[@]}" apt-get update -qq ||
   ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${need[@]}" >/dev/null; then
  if ((${#required[@]} == 0)); then
    echo "Could not install: ${need[*]} (only bench/ needs it); the build goes on without it" >&2
    exit 0
  fi
  echo "Could not install: ${need[*]}; install them as root with: apt-get install -y ${need[*]}" >&2
  exit 3
fi
