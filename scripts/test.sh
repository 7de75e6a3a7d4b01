#!/usr/bin/env bash
# Configures, builds and runs every test suite from a fresh clone:
#   release   the Linux build: module, host, formatter, end to end, the fault
#             matrix, and qv32 under valgrind's memcheck
#   sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      libFuzzer on the command-line layer and the re-indenter, for a
#             bounded time (QV_FUZZ_SECONDS, default 30, each)
#   windows   the 32-bit Windows build, tested under Wine on a virtual display
# Usage: scripts/test.sh [--skip-windows]
set -euo pipefail
cd "$(dirname "$0")/.."

skip_windows=0
for arg in "$@"; do
  case "$arg" in
    --skip-windows) skip_windows=1 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "scripts/test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for tool in valgrind clang++; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "scripts/test.sh: the memcheck and fuzz runs need ${missing[*]}, which is not installed" >&2
  echo "(Debian: apt-get install valgrind clang libclang-rt-14-dev)." >&2
  exit 1
fi

if [ "$skip_windows" = 0 ]; then
  missing=()
  for tool in i686-w64-mingw32-g++-posix wine wineserver xvfb-run; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    cat >&2 <<MSG
scripts/test.sh: the Windows tests need ${missing[*]}, which is not installed.
Install them (Debian: dpkg --add-architecture i386 && apt-get update &&
apt-get install g++-mingw-w64-i686 wine wine32:i386 xvfb xauth), or run
scripts/test.sh --skip-windows to leave the Windows build untested.
MSG
    exit 1
  fi
fi

for preset in release sanitize; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== fuzz"
cmake --preset fuzz -DQV_FUZZ_SECONDS="${QV_FUZZ_SECONDS:-30}"
cmake --build --preset fuzz
ctest --preset fuzz

if [ "$skip_windows" = 0 ]; then
  echo "== windows"
  cmake --preset windows
  cmake --build --preset windows
  # A Wine server started without a display would keep windows failing.
  WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true
  xvfb-run -a ctest --preset windows
else
  echo "== windows: skipped (--skip-windows)"
fi
