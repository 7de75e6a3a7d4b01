#!/usr/bin/env bash
set -euo pipefail
QV_SCRIPT=scripts/demo.sh
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/packages.sh
. "$root/scripts/lib/packages.sh"

usage() {
  cat <<'USAGE'
Usage: scripts/demo.sh [--] [FILE]

Builds the host stand-in qv32, the module QVINDENT.so and the formatter
windent.exe (in build/demo, without the tests), then runs the module's
command QVIndent on FILE through them and prints the re-indented text.
FILE is left as it was. Without FILE it re-indents examples/messy.c;
"-" reads standard input.

Progress goes to standard error, the re-indented text alone to standard
output. The exit status is qv32's: 0 when the command re-indented the text.
USAGE
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --) shift ;;
  -?*) echo "$QV_SCRIPT: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
if [ "$#" -gt 1 ]; then
  echo "$QV_SCRIPT: one FILE at most (see --help)" >&2
  exit 2
fi

# The file is named as the user gave it, relative to where they are.
file="${1:-$root/examples/messy.c}"
if [ "$file" != - ]; then
  if [ -d "$file" ]; then
    echo "$QV_SCRIPT: $file is a folder, not a file" >&2
    exit 2
  fi
  if [ ! -r "$file" ]; then
    [ -e "$file" ] && why="not readable" || why="no such file"
    echo "$QV_SCRIPT: cannot read $file: $why" >&2
    exit 2
  fi
  case "$file" in /*) ;; *) file="$PWD/$file" ;; esac
fi

qv_require "${QV_BUILD_PACKAGES[@]}"

build="$root/build/demo"
if ! mkdir -p "$build" 2>/dev/null || [ ! -w "$build" ]; then
  echo "$QV_SCRIPT: cannot write the build folder $build; run it from a clone of your own" >&2
  exit 1
fi
log="$build/demo-build.log"
# Two demos at once would build in the same folder.
exec 9>"$build/.lock"
if ! flock -n 9; then
  qv_stage "waiting for another demo that is building"
  flock 9
fi
run_logged() {
  if ! (cd "$root" && "$@") >"$log" 2>&1; then
    cat "$log" >&2
    qv_stage "failed: $*"
    exit 1
  fi
}
qv_stage "configuring build/demo"
run_logged cmake --preset demo
qv_stage "building qv32, QVINDENT.so and windent.exe"
run_logged cmake --build --preset demo
exec 9>&-

# The command's temporary files go in the current folder: use a fresh one.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
if [ "$file" = - ]; then
  qv_stage "running QVIndent on standard input"
else
  qv_stage "running QVIndent on ${1:-examples/messy.c}"
fi
status=0
"$build/bin/qv32" "$file" || status=$?
exit "$status"
