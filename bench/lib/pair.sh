# Sourced by the scripts of bench/: every figure through bench/pair_run, so
# that each is taken side by side with its peer, in interleaved rounds, with
# its spread and the harness's own cost beside it.
#
#   pair_init BUILD          finds pair_run in the build folder (PAIR_RUN)
#   pair MODE ARGS...        pair_run in a mode, ARGS its rounds and cases:
#     quiet                  as the machine is
#     busy                   with one spinning process per core, started and
#                            ended by pair_run itself (PAIR_BUSY overrides the
#                            count)
#     2core                  everything on CPUs 0 and 1 (taskset -c 0,1)
#     cold                   the host's caches dropped before every run (root
#                            only; otherwise pair_run says so and skips them)
#   pair_modes               the modes asked for: PAIR_MODES, else all four
#   pair_have PROGRAM        true when PROGRAM is on PATH; says so otherwise,
#                            so a script can leave its row out with a note
#
# pair_run's lines: NAME median [q1 .. q3] ratio to the peer [q1 .. q3] and
# the peak memory; a "#" line of key=value per case follows for scripts.

pair_init() {
  PAIR_RUN="$1/bench/pair_run"
  if [ ! -x "$PAIR_RUN" ]; then
    echo "no $PAIR_RUN: build the tree first" >&2
    return 1
  fi
}

pair_modes() { echo "${PAIR_MODES:-quiet busy 2core cold}"; }

pair() {
  local mode="$1"
  shift
  local extra=()
  case "$mode" in
    quiet) ;;
    busy) extra=(--busy "${PAIR_BUSY:-$(nproc)}") ;;
    2core) extra=(--cpus 0,1) ;;
    cold) extra=(--cold) ;;
    *) echo "pair: unknown mode $mode (quiet, busy, 2core, cold)" >&2; return 2 ;;
  esac
  echo "== $mode"
  "$PAIR_RUN" "${extra[@]}" "$@"
}

pair_have() {
  if command -v "$1" >/dev/null 2>&1; then return 0; fi
  echo "note: $1 is not installed (scripts/setup.sh --bench installs it): its rows are left out"
  return 1
}
