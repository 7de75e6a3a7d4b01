#!/usr/bin/env bash
# qv32 end to end under valgrind's memcheck, on a success and on a failure:
# any error or leak that valgrind reports fails the test.
# Usage: valgrind_check.sh QV32 QVINDENT_MODULE WINDENT FIXTURE EXAMPLE
set -euo pipefail
qv32="$1" module="$2" windent="$3" fixture="$4" example="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/QV Editor (x86)" "$work/user"
cp "$qv32" "$module" "$work/QV Editor (x86)/"
cp "$example" "$work/user/file.c"

check() {
  local name="$1" expected="$2"
  shift 2
  local status=0
  (cd "$work/user" && valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible "$work/QV Editor (x86)/qv32" "$@" >"$work/out" 2>"$work/err") || status=$?
  if [ "$status" != "$expected" ]; then
    echo "$name: qv32 exited with $status, expected $expected" >&2
    cat "$work/err" >&2
    exit 1
  fi
  if grep -q '==[0-9]*==' "$work/err"; then
    echo "$name: valgrind reported:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  echo "$name: clean"
}

cp "$windent" "$work/QV Editor (x86)/windent.exe"
check success 0 file.c
check in-place 0 -i file.c
cp "$fixture" "$work/QV Editor (x86)/windent.exe"
WINDENT_FIXTURE=empty check empty-output 1 file.c
WINDENT_FIXTURE=crash check formatter-crash 1 file.c
rm "$work/QV Editor (x86)/windent.exe"
check formatter-missing 1 file.c
