#!/usr/bin/env bash
# scripts/setup.sh on machines made up for it: which packages it asks for,
# how (apt-get as root, through sudo, or a line for a user who can do
# neither) and with which exit code. The tools it calls are stand-ins that
# say what is installed and write down what they were asked.
set -u
setup=${1:?path of scripts/setup.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-setup-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
bash=$(command -v bash)

all="cmake ninja-build g++ pkg-config libgtest-dev libncurses-dev libvterm-dev tmux attr libzip-dev liblhasa-dev lhasa zip unzip strace"
# Each case: its name, the user's id, whether sudo is there, what is
# installed, the options, the exit code, the line it says and what it asks
# apt-get for ("-": nothing).
fail=0
check() {
  local name=$1 uid=$2 sudo=$3 installed=$4 options=$5 code=$6 said=$7 asked=$8
  rm -rf "$work/bin" "$work/asked"
  mkdir "$work/bin"
  for tool in bash grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  printf '#!%s\ncase " %s " in *" ${!#} "*) echo "install ok installed" ;; *) exit 1 ;; esac\n' "$bash" "$installed" >"$work/bin/dpkg-query"
  printf '#!%s\necho %s\n' "$bash" "$uid" >"$work/bin/id"
  printf '#!%s\necho "$*" >>"%s/asked"\n' "$bash" "$work" >"$work/bin/apt-get"
  if [ "$sudo" = yes ]; then printf '#!%s\necho -n "sudo " >>"%s/asked"; "$@"\n' "$bash" "$work" >"$work/bin/sudo"; fi
  chmod +x "$work"/bin/*
  local out status
  # shellcheck disable=SC2086
  out=$(PATH="$work/bin" "$bash" "$setup" $options 2>&1 </dev/null)
  status=$?
  local got="-"
  [ -f "$work/asked" ] && got=$(grep install "$work/asked")
  if [ "$status" != "$code" ]; then echo "$name: exit code $status, not $code"; fail=1; fi
  if [ "$out" != "$said" ]; then printf '%s: said\n  %s\nnot\n  %s\n' "$name" "$out" "$said"; fail=1; fi
  if [ "$got" != "$asked" ]; then printf '%s: asked apt-get for\n  %s\nnot\n  %s\n' "$name" "$got" "$asked"; fail=1; fi
}

check "a user without sudo on a bare machine" 1000 no "" "" 2 \
  "Missing packages: $all libbenchmark-dev; install them as root with: apt-get install -y $all libbenchmark-dev" "-"
check "a user without sudo, only the benchmark library missing" 1000 no "$all" "" 0 \
  "Not installed: libbenchmark-dev (only bench/ needs it); install it as root with: apt-get install -y libbenchmark-dev" "-"
check "everything there" 1000 no "$all libbenchmark-dev" "" 0 "" "-"
check "root on a bare machine" 0 no "" "" 0 \
  "Installing: $all libbenchmark-dev" "install -y -qq $all libbenchmark-dev"
check "a user with sudo" 1000 yes "cmake g++ $all" "" 0 \
  "Installing: libbenchmark-dev" "sudo install -y -qq libbenchmark-dev"
check "the package check's tools for a user without sudo" 1000 no "$all libbenchmark-dev" "--package" 2 \
  "Missing packages: dpkg-dev lintian; install them as root with: apt-get install -y dpkg-dev lintian" "-"
check "the package check's tools as root" 0 no "$all libbenchmark-dev" "--package" 0 \
  "Installing: dpkg-dev lintian" "install -y -qq dpkg-dev lintian"
check "the benchmarks' peer as root" 0 no "$all libbenchmark-dev" "--bench" 0 \
  "Installing: mc" "install -y -qq mc"
check "the benchmarks' peer for a user without sudo" 1000 no "$all libbenchmark-dev" "--bench" 0 \
  "Not installed: mc (only bench/ needs it); install it as root with: apt-get install -y mc" "-"
check "the checker and the formatter as root" 0 no "$all libbenchmark-dev" "--tidy --format" 0 \
  "Installing: clang-tidy clang-format" "install -y -qq clang-tidy clang-format"
check "an option it does not know" 0 no "$all" "--everything" 2 \
  "setup.sh: unknown option: --everything (--fuzz, --package, --bench, --tidy, --format)" "-"
exit $fail
