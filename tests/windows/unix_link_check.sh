#!/usr/bin/env bash
# QV32.exe under Wine on a file that is a Unix symbolic link, which no
# Windows program can make: the link stays a link and its target gets the
# re-indented text; windent.exe treats a linked output the same way.
# Arguments: the wine-run.sh emulator, then the folder of the built programs.
set -u
run="$1" bin="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/install" "$work/user/real"
cp "$bin/QV32.exe" "$bin/QVINDENT.dll" "$bin/windent.exe" "$work/install/"
cd "$work/user"
printf 'int f(int a)\r\n{\r\nif (a)\r\nreturn 1;\r\n}\r\n' > real/target.c
printf 'int f(int a)\r\n{\r\n    if (a)\r\n        return 1;\r\n}\r\n' > "$work/tidy.c"
ln -s real/target.c link.c
printf 'an earlier output\r\n' > real/out.c
ln -s real/out.c out-link.c
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$run" "$work/install/QV32.exe" -i link.c > "$work/log" 2>&1 || fail "QV32.exe -i link.c: $(cat "$work/log")"
[ -L link.c ] || fail "link.c is no longer a link"
cmp -s real/target.c "$work/tidy.c" || fail "the link's target was not re-indented: $(cat real/target.c)"

"$run" "$work/install/windent.exe" real/target.c out-link.c > "$work/log" 2>&1 || fail "windent.exe: $(cat "$work/log")"
[ -L out-link.c ] || fail "out-link.c is no longer a link"
cmp -s real/out.c "$work/tidy.c" || fail "windent.exe did not write the link's target"

left="$(ls -A . real | tr '\n' ' ')"
[ "$left" = ".: link.c out-link.c real  real: out.c target.c " ] || fail "files left: $left"
[ "$failures" = 0 ] && echo "the links were kept"
[ "$failures" = 0 ]
