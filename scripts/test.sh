#!/usr/bin/env bash
set -euo pipefail
QV_SCRIPT=scripts/test.sh
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/packages.sh
. "$root/scripts/lib/packages.sh"

usage() {
  cat <<'USAGE'
Usage: scripts/test.sh [--skip-windows]

Installs what the tests need when it is missing (as root with apt-get;
otherwise it prints the command to run and stops), then configures, builds
and runs every suite, each in its own folder under build/:

  release   the Linux build: the module, the host, the formatter, end to
            end, the fault matrix, and qv32 under valgrind's memcheck
  sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
  fuzz      libFuzzer on the command-line layer and on the re-indenter,
            QV_FUZZ_SECONDS (default 30) seconds each
  windows   the 32-bit Windows build under Wine on a virtual display,
            and the Windows package

  --skip-windows  leave out the Windows suite, and the cross compiler,
                  Wine and Xvfb that it needs

The exit status is 0 when every suite passed.
USAGE
}

skip_windows=0
for arg in "$@"; do
  case "$arg" in
    --skip-windows) skip_windows=1 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "$QV_SCRIPT: unknown option $arg (see --help)" >&2; exit 2 ;;
  esac
done

needed=(
  "${QV_BUILD_PACKAGES[@]}"
  'googletest|test -f /usr/src/googletest/CMakeLists.txt'
  'python3|command -v python3'
  'valgrind|command -v valgrind'
  'clang|command -v clang++'
  'libclang-rt-14-dev|compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a"'
)
if [ "$skip_windows" = 0 ]; then
  needed+=(
    'g++-mingw-w64-i686|command -v i686-w64-mingw32-g++-posix'
    'wine|command -v wine && command -v wineserver'
    'wine32:i386|test -x /usr/lib/wine/wine'
    'xvfb|command -v xvfb-run && command -v Xvfb'
    'xauth|command -v xauth'
  )
fi
qv_require "${needed[@]}"

cd "$root"
if ! mkdir -p build 2>/dev/null || [ ! -w build ]; then
  echo "$QV_SCRIPT: cannot write the build folder $root/build; run it from a clone of your own" >&2
  exit 1
fi
# Two runs at once would build in the same folders.
exec 9>build/.test.lock
if ! flock -n 9; then
  qv_stage "waiting for another test run to finish"
  flock 9
fi

suite() {
  local preset="$1"
  shift
  qv_stage "$preset: configuring"
  cmake --preset "$preset" "$@"
  qv_stage "$preset: building"
  cmake --build --preset "$preset"
}

for preset in release sanitize; do
  suite "$preset"
  qv_stage "$preset: testing"
  ctest --preset "$preset"
done

suite fuzz -DQV_FUZZ_SECONDS="${QV_FUZZ_SECONDS:-30}"
qv_stage "fuzz: fuzzing for ${QV_FUZZ_SECONDS:-30} s a target"
ctest --preset fuzz

if [ "$skip_windows" = 0 ]; then
  suite windows
  # A Wine server started without a display would keep windows failing.
  WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true
  qv_stage "windows: testing under Wine"
  xvfb-run -a ctest --preset windows
else
  qv_stage "windows: skipped (--skip-windows)"
fi
qv_stage "every suite passed"
