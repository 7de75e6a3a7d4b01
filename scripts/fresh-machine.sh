#!/usr/bin/env bash
set -euo pipefail
QV_SCRIPT=scripts/fresh-machine.sh
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/packages.sh
. "$root/scripts/lib/packages.sh"

usage() {
  cat <<'USAGE'
Usage: scripts/fresh-machine.sh [--test] [--keep] [--dir DIR] [--suite NAME]

Proves that the README's commands work on a fresh Debian machine: makes a
minimal Debian system (debootstrap's minbase variant) in a new folder, from
the Debian archive that this machine's apt is configured with, copies in a
clean clone of this repository's HEAD (uncommitted changes are left out),
and runs in it, with chroot, the demo (scripts/demo.sh) and, with --test,
the test command (scripts/test.sh), timing each. Both install what they
need themselves, as they would on a new machine.

  --test        run the test command too, Windows suite included (this takes
                a while: it installs Wine and the cross compiler and runs
                every suite)
  --keep        keep the system afterwards (it is removed otherwise)
  --dir DIR     make the system in DIR, which must not exist yet
                (default: a new folder under /var/tmp)
  --suite NAME  the Debian release (default: bookworm)

Needs root (debootstrap and chroot do) and the network to the archive.
The system's /proc, /sys and /dev are mounted only inside a private mount
namespace (unshare -m), so nothing is left mounted on this machine.

Every suite runs in the chroot, Wine included. What a chroot does not give,
and why no suite needs it: there is no init system and so no service, but
the tests start Xvfb and the Wine server themselves; the kernel is this
machine's (Wine is started by name, not through binfmt_misc); the network,
the process table and the display numbers are this machine's, which is why
its /tmp, where X servers leave their locks, is the system's /tmp too.
USAGE
}

run_tests=0 keep=0 dir="" suite=bookworm
while [ "$#" -gt 0 ]; do
  case "$1" in
    --test) run_tests=1 ;;
    --keep) keep=1 ;;
    --dir) [ "$#" -ge 2 ] || { echo "$QV_SCRIPT: --dir needs a folder" >&2; exit 2; }; dir="$2"; shift ;;
    --suite) [ "$#" -ge 2 ] || { echo "$QV_SCRIPT: --suite needs a name" >&2; exit 2; }; suite="$2"; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "$QV_SCRIPT: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$(id -u)" != 0 ]; then
  echo "$QV_SCRIPT: needs root, for debootstrap, mounting and chroot" >&2
  exit 1
fi
qv_require 'debootstrap|command -v debootstrap' 'git|command -v git' \
  'util-linux|command -v unshare'

# The release's own repositories, as this machine's apt reaches them.
repos() {
  apt-get indextargets --format '$(RELEASE) $(REPO_URI)' \
    'Identifier: Packages' 'Component: main' | sort -u
}
mirror="$(repos | awk -v s="$suite" '$1 == s { print $2; exit }')"
if [ -z "$mirror" ]; then
  echo "$QV_SCRIPT: this machine's apt has no repository for $suite's main;" \
    "configure one, or name another release with --suite" >&2
  exit 1
fi

if [ -z "$dir" ]; then
  dir="$(mktemp -d /var/tmp/qvindent-fresh.XXXXXX)"
  rmdir "$dir"
elif [ -e "$dir" ]; then
  echo "$QV_SCRIPT: $dir already exists; name a new folder" >&2
  exit 2
fi
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac

# The processes whose root is the new system, such as a Wine server that a
# failed test left behind.
left_running() {
  local process real
  real="$(realpath "$dir" 2>/dev/null)" || return 0
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$real" ]; then
      echo "${process#/proc/}"
    fi
  done
}

cleanup() {
  local pids
  pids="$(left_running | tr '\n' ' ')"
  if [ -n "$pids" ]; then
    qv_stage "stopping what the runs left running: $pids"
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
  fi
  if [ "$keep" = 1 ]; then
    qv_stage "the system is kept in $dir"
  elif [ -d "$dir" ]; then
    # Its mounts lived in a namespace that is gone: only its own files are here.
    rm -rf --one-file-system "$dir"
  fi
}
trap cleanup EXIT

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

start="$(seconds)"
qv_stage "making a minimal $suite system in $dir from $mirror"
if ! debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1; then
  tail -n 20 "$dir.debootstrap.log" >&2
  qv_stage "debootstrap failed; its log is $dir.debootstrap.log"
  exit 1
fi
rm -f "$dir.debootstrap.log"
# The same repositories as this machine uses for the release: its updates
# and security fixes too, nothing from elsewhere.
repos | awk -v s="$suite" '$1 == s || $1 == s "-updates" || $1 == s "-security" { print "deb " $2 " " $1 " main" }' \
  >"$dir/etc/apt/sources.list"
cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
bootstrap_seconds="$(elapsed "$start" "$(seconds)")"

commit="$(git -C "$root" rev-parse HEAD)"
if [ -n "$(git -C "$root" status --porcelain)" ]; then
  qv_stage "note: uncommitted changes are not copied; testing $commit"
fi
qv_stage "copying a clean clone of $commit to /root/qvindent"
git clone --quiet --no-checkout --no-hardlinks "$root" "$dir/root/qvindent"
git -C "$dir/root/qvindent" checkout --quiet --detach "$commit"

# in_system COMMAND: runs COMMAND as root in the new system, with a fresh
# environment as a login would give, from its root folder. X servers listen
# on abstract sockets, which belong to the network and so are shared with
# this machine: the system sees this machine's /tmp, where xvfb-run looks for
# the displays in use, or it could pick one that is taken.
in_system() {
  unshare -m --propagation private bash -c '
    set -e
    dir="$1"
    shift
    mount -t proc proc "$dir/proc"
    mount -t sysfs sysfs "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount -t tmpfs tmpfs "$dir/run"
    mount --bind /tmp "$dir/tmp"
    exec chroot "$dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c "cd / && $*"
  ' in_system "$dir" "$@"
}

results=()
timed() {
  local name="$1" log="$dir.$1.log" status=0 from
  shift
  qv_stage "running: $* (log: $log)"
  from="$(seconds)"
  in_system "$@" 2>&1 | tee "$log" || status=$?
  results+=("$name: exit status $status after $(elapsed "$from" "$(seconds)") s")
  return "$status"
}

overall=0
timed demo /root/qvindent/scripts/demo.sh || overall=1
if [ "$run_tests" = 1 ]; then
  timed test /root/qvindent/scripts/test.sh || overall=1
fi

qv_stage "summary, $suite, $commit:"
printf '  making the system: %s s\n' "$bootstrap_seconds" >&2
printf '  %s\n' "${results[@]}" >&2
exit "$overall"
