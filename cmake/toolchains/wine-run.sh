#!/usr/bin/env bash
# Runs a Windows program under Wine, for CTest. Wine's processes must not
# inherit the lock's descriptor, or the server would hold the lock for good. Each build folder gets a
# Wine prefix of its own (QV_WINE_PREFIX, else "wineprefix" in the folder
# that holds CMakeCache.txt), made on first use.
#
# Wine's helper processes outlive the program and inherit its standard
# streams, so a reader of this script's output would wait for them. The
# program's output goes to a file instead, which is printed afterwards.
set -u
prefix="${QV_WINE_PREFIX:-}"
if [ -z "$prefix" ]; then
  dir="$PWD"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  prefix="$dir/wineprefix"
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
  fi
  # A persistent server makes each start quick; it is stopped by the test
  # run's clean-up step.
  wineserver -p </dev/null >/dev/null 2>&1 9>&-
) 9>"$prefix.lock"

output="$(mktemp)"
wine "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
