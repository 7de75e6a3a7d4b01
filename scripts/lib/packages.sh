# Sourced by the demo and the test command: makes sure that what they need is
# installed. Each requirement names a Debian package and a check of what the
# scripts use from it, so that tools installed by any other means count too.
# As root with apt-get, what is missing is installed with one command line;
# otherwise that command line is printed and the script stops.

# qv_stage TEXT: tells the user what the script is doing now.
qv_stage() {
  printf '%s: %s\n' "$QV_SCRIPT" "$*" >&2
}

# qv_require "PACKAGE|CHECK"...: CHECK is a shell command that succeeds when
# what is needed from PACKAGE is there.
qv_require() {
  local entry package missing=() foreign=0
  for entry in "$@"; do
    package="${entry%%|*}"
    if ! (eval "${entry#*|}") >/dev/null 2>&1; then
      missing+=("$package")
      case "$package" in *:i386) foreign=1 ;; esac
    fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0

  local install="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$foreign" = 1 ]; then
    install="dpkg --add-architecture i386 && $install"
  fi
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    local log
    log="$(mktemp)"
    qv_stage "installing what is missing: $install"
    if ! DEBIAN_FRONTEND=noninteractive bash -c "$install" >"$log" 2>&1 </dev/null; then
      tail -n 30 "$log" >&2
      qv_stage "installing failed; apt-get's messages are in $log"
      exit 1
    fi
    rm -f "$log"
    for entry in "$@"; do
      if ! (eval "${entry#*|}") >/dev/null 2>&1; then
        qv_stage "${entry%%|*} is installed but what it provides was not found: ${entry#*|}"
        exit 1
      fi
    done
    return 0
  fi
  {
    printf '%s: needs the Debian packages %s, which are not installed.\n' "$QV_SCRIPT" "${missing[*]}"
    printf 'Install them as root, then run this again:\n\n    %s\n\n' "$install"
  } >&2
  exit 1
}

# The packages that the programs themselves need to build.
QV_BUILD_PACKAGES=(
  'build-essential|command -v c++ && command -v make'
  'cmake|command -v cmake'
)
