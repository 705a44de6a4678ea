# The command line that kvn and the source tree's ./kvn both answer; sourced
# by each. The caller sets `command` (its name as it is typed), `version`
# and `usage_form` (a further form of its command line, or empty), and
# defines usage_more, which prints its own lines (where the settings are
# kept, where the guide is).

kvn_usage() {
  echo "Usage: $command [DIRECTORY]"
  echo "       $command --help | --version"
  if [ -n "$usage_form" ]; then echo "       $usage_form"; fi
  cat <<'EOF'

Kestravolin is a two-pane file manager for DOS. It runs here on a PC of its
own in this terminal, which needs 80 columns and 25 rows at least, and starts
in DIRECTORY, or else in the current directory.

Options:
  --help     this text
  --version  the name and the version
  --         the end of the options (before a DIRECTORY that begins with -)

Drives: unless DOSDRIVES names them, your home directory is drive C: and / is
drive D:, and the program starts on the drive that holds its directory.
DOSDRIVES gives the drives and their folders yourself, for example
  DOSDRIVES='C=/srv/c;D=/mnt/d,label=DATA;A=/srv/floppy,type=floppy1440'
The PC's other variables: DOSVERSION (the DOS version it reports), DOSMEMORY
(conventional memory in KB), DOSEMS (pages of expanded memory), DOSDISPLAY
(mono, cga, mcga, ega or vga), DOSMOUSE (1 or 0), DOSREADDELAY (milliseconds
each directory read waits).

EOF
  usage_more
}

# Answers --help and --version, refuses what it does not take (exit 2), and
# with a DIRECTORY makes it the current directory; the program then starts
# in the current directory.
kvn_command_line() {
  while [ $# -gt 0 ]; do
    case $1 in
      --help) kvn_usage; exit 0 ;;
      --version) echo "Kestravolin $version"; exit 0 ;;
      --) shift; break ;;
      -*) echo "$command: unknown option: $1" >&2; kvn_usage >&2; exit 2 ;;
      *) break ;;
    esac
  done
  if [ $# -gt 1 ]; then
    echo "$command: one directory at most, not $#" >&2
    exit 2
  fi
  [ $# -eq 1 ] || return 0
  kvn_dir=$1
  if [ -z "$kvn_dir" ]; then
    echo "$command: the directory's name is empty" >&2
    exit 2
  elif [ ! -e "$kvn_dir" ]; then
    echo "$command: $1: no such directory" >&2
    exit 2
  elif [ ! -d "$kvn_dir" ]; then
    echo "$command: $1: not a directory" >&2
    exit 2
  fi
  case $kvn_dir in -*) kvn_dir=./$kvn_dir ;; esac
  if ! CDPATH='' cd "$kvn_dir" 2>/dev/null; then
    echo "$command: $1: cannot enter it" >&2
    exit 2
  fi
}
